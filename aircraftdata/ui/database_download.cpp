/*
 * Replaces the aircraft database in "extra/" with the one from a downloaded archive. Control runs
 * from DownloadDatabase through the FetchIfMissing callback into Install, then through the
 * unpacker's callback into Unpacked. Every path out of Install and Unpacked ends in Finish, which
 * removes the scratch folder, ends the busy state and calls Finished. running_ blocks a second
 * start until Finish. The new file goes through a trial load first and is renamed over the old one
 * only when that load finds aircraft; only then is ReloadDatabase called. Progress and failures
 * reach the log through Say.
 */
#include "aircraftdata/ui/database_download.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <filesystem>
#include <system_error>

#include "aircraftdata/ui/aircraft_data_feature.h"
#include "links/zip_expand.h"
#include "platform/programdir.h"

namespace korvantis::aircraftdata::ui {

const char* const DatabaseDownload::kArchive = "extra/icao24plus.zip";
const char* const DatabaseDownload::kUnpackDir = "extra/icao24plus.unpacked/";

namespace {
// std::filesystem::rename replaces an existing target, which QFile::rename refuses to do. The
// error_code overload reports failure as false instead of throwing.
bool RenameOver(const QString& from, const QString& to)
{
    std::error_code ec;
    std::filesystem::rename(QFile::encodeName(from).toStdString(), QFile::encodeName(to).toStdString(), ec);
    return !ec;
}
}  // namespace

DatabaseDownload::DatabaseDownload(Downloader& downloader, const Endpoints& endpoints, AircraftDataFeature& data)
    : downloader_(downloader), endpoints_(endpoints), data_(data)
{
}

QString DatabaseDownload::Folder() const
{
    // Both folders are expected to end in "/", so the relative paths in kArchive and kUnpackDir
    // are appended directly.
    return ProgramFolder.isEmpty() ? ProgramDir() : ProgramFolder;
}

bool DatabaseDownload::DownloadDatabase()
{
    // A fetch started elsewhere through the shared downloader counts as busy too, not only this
    // object's own run.
    if (running_ || downloader_.Busy()) {
        Say(QStringLiteral("## a download is under way"));
        return false;
    }
    QDir().mkpath(Folder() + QStringLiteral("extra"));
    running_ = true;
    if (Busy)
        Busy(true);
    // When the fetch is not started, Install will never run, so the busy state is undone right
    // here. Otherwise Install runs later, and Finish undoes it.
    const bool started = FetchIfMissing(downloader_, DatabaseArchiveUrl(endpoints_), Folder() + QLatin1String(kArchive),
                                        [this](const DownloadOutcome& o) { Install(o); });
    if (!started) {
        running_ = false;
        if (Busy)
            Busy(false);
        Say(QStringLiteral("## a download is under way"));
    }
    return started;
}

void DatabaseDownload::Install(const DownloadOutcome& fetched)
{
    const QString archive = Folder() + QLatin1String(kArchive);
    const QString unpack = Folder() + QLatin1String(kUnpackDir);
    // A reported success with no archive file on disk is treated as a failure.
    if (!fetched.Ok || !QFileInfo(archive).isFile()) {
        Fail(fetched.Reason);
        Finish();
        return;
    }
    // Emptying the scratch folder first keeps files left by an earlier run from being taken for
    // this one's.
    QDir(unpack).removeRecursively();
    QDir().mkpath(unpack);
    // Only the database comes out of the archive: the files beside it in
    // "extra/" (the user's own additions, the unknown-aircraft list) are
    // the user's, whatever the archive carries.
    ZipExpandOptions options = Limits;
    options.Only = QStringList{QStringLiteral("icao24plus.txt")};
    // When the unpacker is already busy, its callback never comes, so Finish must be called here.
    if (!unpack_.Start(archive, unpack, options, [this](const ZipExpandResult& z) { Unpacked(z); })) {
        Fail(QStringLiteral("an archive is being unpacked"));
        Finish();
    }
}

void DatabaseDownload::Fail(const QString& reason) const
{
    Say(QStringLiteral("## download failed"));
    if (!reason.isEmpty())
        Say(QStringLiteral("## ") + reason);
}

void DatabaseDownload::Finish()
{
    QDir(Folder() + QLatin1String(kUnpackDir)).removeRecursively();
    if (Busy)
        Busy(false);
    running_ = false;
    if (Finished)
        Finished();
}

void DatabaseDownload::Unpacked(const ZipExpandResult& z)
{
    const QString extra = Folder() + QStringLiteral("extra/");
    const QString archive = Folder() + QLatin1String(kArchive);
    const QString unpack = Folder() + QLatin1String(kUnpackDir);
    // Unpacked or not, the archive goes, so the next attempt downloads anew.
    QFile::remove(archive);
    if (!z.Readable) {
        Fail(QStringLiteral("archive cannot be read: ") + archive + QStringLiteral(" (") + z.Error + QLatin1Char(')'));
        Finish();
        return;
    }
    for (const QString& r : z.Refused)
        Say(QStringLiteral("## archive member refused: ") + r);
    // Too large reports the unpacker's own error text. Cancelled reports a fixed text followed by
    // the archive path.
    if (z.TooLarge || z.Cancelled) {
        Fail(z.TooLarge ? z.Error : QStringLiteral("unpacking cancelled: ") + archive);
        Finish();
        return;
    }
    Say(QString::number(z.Files) + QStringLiteral(" file downloaded"));

    // The new database must be there and hold aircraft before it replaces
    // the one in use.
    const QString staged = unpack + z.Written.value(0, QStringLiteral("icao24plus.txt"));
    QFile f(staged);
    if (z.Written.isEmpty() || !f.open(QIODevice::ReadOnly)) {
        Fail(QStringLiteral("the archive holds no icao24plus.txt"));
        Finish();
        return;
    }
    const QByteArray text = f.readAll();
    f.close();
    {
        // The trial load goes into a separate database of the same capacity, so the database in
        // use stays untouched. The block frees the trial copy before the rename.
        AircraftDatabase check(data_.Database().Capacity());
        if (check.AppendText(text).loaded == 0) {
            Fail(QStringLiteral("the new icao24plus.txt holds no aircraft"));
            Finish();
            return;
        }
    }
    // The first line is shown from its seventh character on, indented by six spaces. For example,
    // a 10-character first line shows its last 4. A trailing CR is dropped, so CRLF files show the
    // same text.
    const qsizetype eol = text.indexOf('\n');
    QByteArray first = eol < 0 ? text : text.left(eol);
    if (first.endsWith('\r'))
        first.chop(1);
    if (first.size() > 6)
        Say(QString(6, QLatin1Char(' ')) + QString::fromLatin1(first.mid(6)));

    if (!RenameOver(staged, extra + QStringLiteral("icao24plus.txt"))) {
        Fail(QStringLiteral("cannot replace ") + extra + QStringLiteral("icao24plus.txt"));
        Finish();
        return;
    }
    // The reload comes only after the rename succeeded, so a failure anywhere earlier leaves the
    // old database in use.
    data_.ReloadDatabase();
    Finish();
}

}  // namespace korvantis::aircraftdata::ui
