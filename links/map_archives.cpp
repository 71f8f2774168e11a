#include "links/map_archives.h"

#include <QFile>
#include <QFileInfo>

#include "links/zip_expand.h"
#include "platform/path_no_case.h"
#include "platform/programdir.h"

const std::vector<MapContinent>& MapContinents()
{
    static const std::vector<MapContinent> table = {
        {"Africa1", "Africa", "africa.zip", "africa"},
        {"Antarctica1", "Antarctica", "antarctica.zip", "antarctica"},
        {"Asia2", "Asia", "asia.zip", "asia"},
        {"Europe2", "Europe", "europe.zip", "europe"},
        {"Gus2", "Russia", "gus.zip", "gus"},
        {"Northamerica2", "Northamerica", "northamerica.zip", "northamerica"},
        {"Southamerica2", "Southamerica", "southamerica.zip", "southamerica"},
    };
    return table;
}

MapArchiveDownload::MapArchiveDownload(Downloader& downloader, const Endpoints& endpoints, InfoSink& info)
    : downloader_(downloader), endpoints_(endpoints), info_(info)
{
}

bool MapArchiveDownload::DownloadMaps(const QString& archive, const QString& region)
{
    if (running_ || downloader_.Busy()) {
        Line(QStringLiteral("## a download is under way"));
        return false;
    }
    const QString dir = ProgramFolder.isEmpty() ? ProgramDir() : ProgramFolder;
    // Into the region folder as the user spells it, if there is one.
    const QString folder = ResolvePathNoCase(dir + QStringLiteral("maps/") + region + QLatin1Char('/'));
    const QString local = folder + archive;
    running_ = true;
    if (Busy)
        Busy(true);
    const bool started = FetchIfMissing(downloader_, MapArchiveUrl(endpoints_, archive), local,
                                        [this, local, folder, region](const DownloadOutcome& o) {
                                            Unpack(local, folder, region, o);
                                        });
    if (!started) {
        running_ = false;
        if (Busy)
            Busy(false);
        Line(QStringLiteral("## a download is under way"));
    }
    return started;
}

void MapArchiveDownload::Unpack(const QString& local, const QString& folder, const QString& region,
                                const DownloadOutcome& fetched)
{
    running_ = false;
    if (Busy)
        Busy(false);
    if (fetched.Ok && QFileInfo(local).isFile()) {
        const ZipExpandResult z = ZipExpand(local, folder);
        if (!z.Readable) {
            Line(QStringLiteral("## download failed"));
            Line(QStringLiteral("## archive cannot be read: ") + local + QStringLiteral(" (") + z.Error +
                 QLatin1Char(')'));
        } else {
            for (const QString& r : z.Refused)
                Line(QStringLiteral("## archive member refused: ") + r);
            Line(QString::number(z.Files) + QStringLiteral(" files downloaded for ") + region);
        }
        // Unpacked or unreadable, the archive goes: a broken one would
        // otherwise be used again at every later attempt.
        QFile::remove(local);
    } else {
        Line(QStringLiteral("## download failed"));
        if (!fetched.Reason.isEmpty())
            Line(QStringLiteral("## ") + fetched.Reason);
    }
    if (CheckContinents)
        CheckContinents();
}
