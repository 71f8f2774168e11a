#include "display/ui/terrain_feature.h"

#include "display/ui/map_feature.h"

TerrainFeature::TerrainFeature(MapFeature& map, Downloader& downloader, const Endpoints& endpoints, InfoSink& info)
    : map_(map), build_(std::make_unique<TerrainBuild>(map.Display(), downloader, endpoints, info))
{
    // By default the finished picture is shown through the map (the View
    // items' marks are the menus' to set: see PictureMade).
    build_->PictureMade = [this] {
        SituationDisplay& d = map_.Display();
        d.Layers.TerrainPicture = true;
        d.Layers.TilePicture = false;
        map_.Repaint(false, true);
    };
}

TerrainFeature::~TerrainFeature() = default;

void TerrainFeature::Build(MainFrame& /*frame*/)
{
    build_->ImageSize = [this] {
        const QWidget* image = map_.Image();
        return image ? image->size() : map_.Display().Bitmaps.Map.size();
    };
}
