#pragma once
// The terrain background's place in the main window: owns the terrain
// build, whose info lines go to the info list.  It has no menu item or
// button of its own: the picture button, the progress bar and the clean-up
// item belong to the background feature, which takes the builder, starts,
// cancels and cleans up through it when the source "SRTM" is chosen and
// shows the picture it makes.
#include <memory>

#include "display/ui/terrain_build.h"
#include "platform/info_sink.h"
#include "platform/ui/feature.h"
#include "display/ui/layer.h"

namespace korvantis::display::ui {

class MapFeature;

class TerrainFeature : public Feature {
public:
    TerrainFeature(MapFeature& map, Downloader& downloader, const Endpoints& endpoints, InfoSink& info);
    ~TerrainFeature() override;

    void Build(MainFrame& frame) override;

    TerrainBuild& Builder() { return *build_; }

private:
    MapFeature& map_;
    std::unique_ptr<TerrainBuild> build_;
};

}  // namespace korvantis::display::ui
