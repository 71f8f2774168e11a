#pragma once
// "load Maps" > "download maps from internet": one item per continent; each
// downloads the continent's archive, unpacks it into its region folder and
// asks the region items to look at the folders again.
#include <QObject>
#include <functional>
#include <memory>

#include "links/map_archives.h"
#include "platform/ui/feature.h"

class QMenu;

class MapDownloadFeature : public QObject, public Feature {
    Q_OBJECT
public:
    MapDownloadFeature(Downloader& downloader, const Endpoints& endpoints, InfoSink& info);
    ~MapDownloadFeature() override;

    void Build(MainFrame& frame) override;
    void AddSteps(ProgramSteps& steps) override;

    // Sets the region items' enabled state from the folders; the map
    // regions feature answers it.  Run after every map download.
    std::function<void()> CheckContinents;

    MapArchiveDownload& Download() { return download_; }
    QMenu* DownloadMenu() const { return menu_; }

private:
    MapArchiveDownload download_;
    QMenu* menu_ = nullptr;
    bool cursorSet_ = false;
};
