#pragma once
// "load Maps" > "download maps from internet": one item per continent; each
// downloads the continent's archive, unpacks it into its region folder and
// has the map regions look at the folders again, which their menu items
// follow.
#include <QObject>
#include <memory>

#include "links/map_archives.h"
#include "mapdata/map_regions.h"
#include "platform/info_sink.h"
#include "platform/ui/feature.h"
#include "links/ui/layer.h"

class QMenu;

namespace korvantis::links::ui {

class MapDownloadFeature : public QObject, public Feature {
    Q_OBJECT
public:
    // regions: which region folders hold map files, checked again after
    // every map download, failed or not.
    MapDownloadFeature(Downloader& downloader, const Endpoints& endpoints, InfoSink& info, MapRegions& regions);
    ~MapDownloadFeature() override;

    void Build(MainFrame& frame) override;
    void AddSteps(ProgramSteps& steps) override;

    MapArchiveDownload& Download() { return download_; }
    QMenu* DownloadMenu() const { return menu_; }

private:
    MapRegions& regions_;
    MapArchiveDownload download_;
    QMenu* menu_ = nullptr;
    bool cursorSet_ = false;
};

}  // namespace korvantis::links::ui
