/*
 * Creates the terrain builder for the map's display. At build time it tells the builder what
 * picture size to use: the map image widget's size when one exists, otherwise the size of the
 * display's map bitmap.
 */
#include "display/ui/terrain_feature.h"

#include "display/ui/map_feature.h"

namespace korvantis::display::ui {

TerrainFeature::TerrainFeature(MapFeature& map, Downloader& downloader, const Endpoints& endpoints, InfoSink& info)
    : map_(map), build_(std::make_unique<TerrainBuild>(map.Display(), downloader, endpoints, info))
{
}

TerrainFeature::~TerrainFeature() = default;

void TerrainFeature::Build(MainFrame& /*frame*/)
{
    build_->ImageSize = [this] {
        const QWidget* image = map_.Image();
        return image ? image->size() : map_.Display().Bitmaps.Map.size();
    };
}

}  // namespace korvantis::display::ui
