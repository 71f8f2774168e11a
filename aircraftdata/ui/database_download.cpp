#include "aircraftdata/ui/database_download.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <filesystem>
#include <system_error>

#include "aircraftdata/ui/aircraft_data_feature.h"
#include "links/zip_expand.h"
#include "platform/programdir.h"

const char* const DatabaseDownload::kArchive = "extra/icao24plus.zip";
const char* const DatabaseDownload::kUnpackDir = "extra/icao24plus.unpacked/";

namespace {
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
    return ProgramFolder.isEmpty() ? ProgramDir() : ProgramFolder;
}

bool DatabaseDownload::DownloadDatabase()
{
    if (running_ || downloader_.Busy()) {
        Say(QStringLiteral("## a download is under way"));
        return false;
    }
    QDir().mkpath(Folder() + QStringLiteral("extra"));
    running_ = true;
    if (Busy)
        Busy(true);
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
    if (Busy)
        Busy(false);
    const QString extra = Folder() + QStringLiteral("extra/");
    const QString archive = Folder() + QLatin1String(kArchive);
    const QString unpack = Folder() + QLatin1String(kUnpackDir);
    auto fail = [&](const QString& reason) {
        Say(QStringLiteral("## download failed"));
        if (!reason.isEmpty())
            Say(QStringLiteral("## ") + reason);
    };
    auto finish = [&] {
        QDir(unpack).removeRecursively();
        running_ = false;
        if (Finished)
            Finished();
    };
    if (!fetched.Ok || !QFileInfo(archive).isFile()) {
        fail(fetched.Reason);
        finish();
        return;
    }
    QDir(unpack).removeRecursively();
    QDir().mkpath(unpack);
    const ZipExpandResult z = ZipExpand(archive, unpack);
    // Unpacked or not, the archive goes, so the next attempt downloads anew.
    QFile::remove(archive);
    if (!z.Readable) {
        fail(QStringLiteral("archive cannot be read: ") + archive + QStringLiteral(" (") + z.Error + QLatin1Char(')'));
        finish();
        return;
    }
    for (const QString& r : z.Refused)
        Say(QStringLiteral("## archive member refused: ") + r);
    Say(QString::number(z.Files) + QStringLiteral(" file downloaded"));

    // The new database must be there and hold aircraft before it replaces
    // the one in use.
    const QString staged = unpack + QStringLiteral("icao24plus.txt");
    QFile f(staged);
    if (!f.open(QIODevice::ReadOnly)) {
        fail(QStringLiteral("the archive holds no icao24plus.txt"));
        finish();
        return;
    }
    const QByteArray text = f.readAll();
    f.close();
    {
        AircraftDatabase check(data_.Database().Capacity());
        if (check.AppendText(text).loaded == 0) {
            fail(QStringLiteral("the new icao24plus.txt holds no aircraft"));
            finish();
            return;
        }
    }
    const qsizetype eol = text.indexOf('\n');
    QByteArray first = eol < 0 ? text : text.left(eol);
    if (first.endsWith('\r'))
        first.chop(1);
    if (first.size() > 6)
        Say(QString(6, QLatin1Char(' ')) + QString::fromLatin1(first.mid(6)));

    // Every file of the archive into "extra/", the database last.
    for (const QString& rel : z.Written) {
        if (rel == QLatin1String("icao24plus.txt"))
            continue;
        QDir().mkpath(QFileInfo(extra + rel).absolutePath());
        if (!RenameOver(unpack + rel, extra + rel))
            Say(QStringLiteral("## cannot replace ") + extra + rel);
    }
    if (!RenameOver(staged, extra + QStringLiteral("icao24plus.txt"))) {
        fail(QStringLiteral("cannot replace ") + extra + QStringLiteral("icao24plus.txt"));
        finish();
        return;
    }
    data_.ReloadDatabase();
    finish();
}
