/*
 * Keeps the table of continent map archives and runs one archive download at a time. DownloadMaps
 * finds the region folder, marks the download running and hands the fetch to FetchIfMissing. The
 * fetch's outcome goes to Unpack, which either starts the extraction or reports the failure.
 * Unpacked then reports what the extraction did and deletes the archive. Every path ends in End,
 * which clears running_ and sends busyChanged(false) before ended.
 */
#include "links/map_archives.h"

#include <QFile>
#include <QFileInfo>

#include "platform/path_no_case.h"
#include "platform/programdir.h"

namespace korvantis::links {

const std::vector<MapContinent>& MapContinents()
{
    // Built once, on the first call, and kept for the program's run; each row gives the item name,
    // caption, archive file and region folder.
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
    // Refused both while this download runs and while the shared downloader is busy with anything
    // else.
    if (running_ || downloader_.Busy()) {
        Line(QStringLiteral("## a download is under way"));
        return false;
    }
    // The folder must end in a slash: with dir "/opt/k/" and region "europe", the path asked for
    // is "/opt/k/maps/europe/".
    const QString dir = ProgramFolder.isEmpty() ? ProgramDir() : ProgramFolder;
    // Into the region folder as the user spells it, if there is one.
    const QString folder = ResolvePathNoCase(dir + QStringLiteral("maps/") + region + QLatin1Char('/'));
    const QString local = folder + archive;
    // Marked running before the fetch so a second call meanwhile is refused; undone below when the
    // fetch does not start.
    running_ = true;
    emit busyChanged(true);
    const bool started = FetchIfMissing(downloader_, MapArchiveUrl(endpoints_, archive), local,
                                        [this, local, folder, region](const DownloadOutcome& o) {
                                            Unpack(local, folder, region, o);
                                        });
    if (!started) {
        running_ = false;
        emit busyChanged(false);
        Line(QStringLiteral("## a download is under way"));
    }
    return started;
}

void MapArchiveDownload::Unpack(const QString& local, const QString& folder, const QString& region,
                                const DownloadOutcome& fetched)
{
    // A successful outcome still fails when no file is at the local path; once the unpacker
    // starts, reporting and End are left to Unpacked.
    if (fetched.Ok && QFileInfo(local).isFile() &&
        unpack_.Start(local, folder, Limits, [this, local, region](const ZipExpandResult& z) { Unpacked(local, region, z); }))
        return;
    Line(QStringLiteral("## download failed"));
    if (!fetched.Reason.isEmpty())
        Line(QStringLiteral("## ") + fetched.Reason);
    End();
}

void MapArchiveDownload::Unpacked(const QString& local, const QString& region, const ZipExpandResult& z)
{
    if (!z.Readable) {
        Line(QStringLiteral("## download failed"));
        Line(QStringLiteral("## archive cannot be read: ") + local + QStringLiteral(" (") + z.Error + QLatin1Char(')'));
    } else if (z.TooLarge && z.Files == 0) {
        // Refused whole, as every other download that brought nothing.
        Line(QStringLiteral("## download failed"));
        Line(QStringLiteral("## ") + z.Error);
    } else {
        for (const QString& r : z.Refused)
            Line(QStringLiteral("## archive member refused: ") + r);
        if (z.TooLarge) {
            Line(QStringLiteral("## download failed"));
            Line(QStringLiteral("## ") + z.Error);
        }
        if (z.Cancelled)
            Line(QStringLiteral("## unpacking cancelled: ") + local);
        // Reported after any refusals and size or cancel notices, so a partial unpack still tells
        // its count.
        Line(QString::number(z.Files) + QStringLiteral(" files downloaded for ") + region);
    }
    // Unpacked or unreadable, the archive goes: a broken one would
    // otherwise be used again at every later attempt.
    QFile::remove(local);
    End();
}

// running_ is cleared before the signals, so a slot answering ended can start the next download.
void MapArchiveDownload::End()
{
    running_ = false;
    emit busyChanged(false);
    emit ended();
}

}  // namespace korvantis::links
