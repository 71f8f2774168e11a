/*
 * Adds a "download maps from internet" submenu under "load Maps", with one action per entry of
 * MapContinents(). Each action passes its continent's archive and region to the owned
 * MapArchiveDownload. When a download ends, the map regions check their continents again. While
 * the download reports busy, a wait cursor is shown. The submenu is created disabled and is
 * enabled by the Locale start step.
 */
#include "links/ui/map_download_feature.h"

#include <QAction>
#include <QApplication>
#include <QMenu>

namespace korvantis::links::ui {

MapDownloadFeature::MapDownloadFeature(Downloader& downloader, const Endpoints& endpoints, InfoSink& info,
                                       MapRegions& regions)
    : regions_(regions), download_(downloader, endpoints, info)
{
    connect(&download_, &MapArchiveDownload::ended, this, [this] { regions_.CheckContinents(); });
    // The hourglass while the archive comes; the program goes on meanwhile.
    connect(&download_, &MapArchiveDownload::busyChanged, this, [this](bool on) {
        // cursorSet_ allows only one override to be pushed, so repeated busy signals never stack
        // cursors that a single restore would leave behind.
        if (on && !cursorSet_) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            cursorSet_ = true;
        } else if (!on && cursorSet_) {
            QApplication::restoreOverrideCursor();
            cursorSet_ = false;
        }
    });
}

MapDownloadFeature::~MapDownloadFeature()
{
    // Removes the wait cursor if the feature is destroyed while a download is still busy.
    if (cursorSet_)
        QApplication::restoreOverrideCursor();
}

void MapDownloadFeature::Build(MainFrame& frame)
{
    QMenu* load = frame.Menu("loadMaps1", "load Maps");
    menu_ = load->addMenu(QStringLiteral("download maps from internet"));
    menu_->setObjectName(QStringLiteral("downloadmaps1"));
    menu_->menuAction()->setObjectName(QStringLiteral("downloadmaps1Item"));
    menu_->menuAction()->setStatusTip(QStringLiteral("download from the internet"));
    // Enabled by the start-up.
    menu_->setEnabled(false);
    for (const MapContinent& c : MapContinents()) {
        QAction* a = menu_->addAction(QLatin1String(c.Caption));
        a->setObjectName(QLatin1String(c.Item));
        const QString archive = QLatin1String(c.Archive);
        const QString region = QLatin1String(c.Region);
        // archive and region are captured by value, so each action keeps its own continent's
        // strings after the loop ends.
        connect(a, &QAction::triggered, this,
                frame.Guard([this, archive, region] { download_.DownloadMaps(archive, region); }));
    }
}

void MapDownloadFeature::AddSteps(ProgramSteps& steps)
{
    steps.OnStart(StartStep::Locale, [this] {
        // menu_ is still null if Build never ran, so this step does nothing in that case.
        if (menu_)
            menu_->setEnabled(true);
    });
}

}  // namespace korvantis::links::ui
