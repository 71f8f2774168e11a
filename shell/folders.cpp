#include "shell/folders.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include "platform/guard.h"
#include "platform/path_no_case.h"

namespace korvantis::shell {

const QStringList& ProgramFolders()
{
    static const QStringList folders = {
        QStringLiteral("maps"),
        QStringLiteral("maps/europe"),
        QStringLiteral("maps/europe/west"),
        QStringLiteral("maps/europe/uk"),
        QStringLiteral("maps/europe/north"),
        QStringLiteral("maps/europe/east"),
        QStringLiteral("maps/europe/south"),
        QStringLiteral("maps/europe/balkan"),
        QStringLiteral("maps/gus"),
        QStringLiteral("maps/africa"),
        QStringLiteral("maps/antarctica"),
        QStringLiteral("maps/asia"),
        QStringLiteral("maps/asia/west"),
        QStringLiteral("maps/asia/central"),
        QStringLiteral("maps/asia/east"),
        QStringLiteral("maps/northamerica"),
        QStringLiteral("maps/northamerica/canada"),
        QStringLiteral("maps/northamerica/usa"),
        QStringLiteral("maps/northamerica/carib"),
        QStringLiteral("maps/southamerica"),
        QStringLiteral("log"),
        QStringLiteral("osm"),
        QStringLiteral("mpq"),
        QStringLiteral("aer"),
        QStringLiteral("save"),
        QStringLiteral("ssb1"),
        QStringLiteral("html"),
        QStringLiteral("gpx"),
        QStringLiteral("srtm"),
        QStringLiteral("srtm/tile"),
        QStringLiteral("srtm/lupe"),
    };
    return folders;
}

namespace {

// The folders whose files are found whatever the letter case of their path
// (the map, route and track files): a user's folder of another spelling is
// that folder.  The program writes into the others by their own names.
bool ReadInAnyCase(const QString& relative)
{
    for (const char* top : {"maps", "ssb1", "gpx"}) {
        const QLatin1String t(top);
        if (relative == t || relative.startsWith(t + QLatin1Char('/')))
            return true;
    }
    return false;
}

}  // namespace

void MakeFolder(const QString& dir, bool anyCase)
{
    if (QFileInfo(dir).isDir())
        return;
    QString made = dir;
    if (anyCase) {
        // A folder the user spells in another case ("Maps/", "SSB1/") is the
        // folder; a new one is made inside the user's parent folder.
        for (const QString& real : AllPathsNoCase(dir))
            if (QFileInfo(real).isDir())
                return;
        made = ResolvePathNoCase(dir);
    }
    if (!QDir().mkdir(made) && !QFileInfo(made).isDir())
        throw KvError(("Verzeichnis " + dir + " kann nicht erstellt werden").toStdString());
}

void CreateProgramFolders(const QString& programDir)
{
    for (const QString& f : ProgramFolders())
        MakeFolder(programDir + f, ReadInAnyCase(f));
    // The data files, the unknown-aircraft list and the downloaded database
    // live in "extra".
    MakeFolder(programDir + QStringLiteral("extra"));
}

int RemoveWriteLeftovers(const QString& programDir)
{
    // "<file>.new-<process>-<count>": a file written whole before it takes
    // its name; "<file>.part": a download or an unpacked member.
    static const QRegularExpression leftover(QStringLiteral("(\\.new-[0-9]+-[0-9]+|\\.part)$"));
    QStringList folders = {QString()};
    for (const QString& f : ProgramFolders())
        folders << f;
    folders << QStringLiteral("extra");
    int removed = 0;
    for (const QString& f : folders) {
        QDir dir(f.isEmpty() ? programDir : ResolvePathNoCase(programDir + f));
        for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
            if (leftover.match(name).hasMatch() && dir.remove(name))
                ++removed;
    }
    return removed;
}

}  // namespace korvantis::shell
