/*
 * Copies the shipped data tree into the program folder, adding only files missing there in any
 * letter case. Files are grouped by folder, and the names present in every case spelling of that
 * folder are gathered. A shipped map file is skipped when the folder holds other files of its
 * load-together kind. Writes never replace an existing file, and a global switch tells start-up
 * whether to install.
 */
#include "shell/shipped_data.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include "platform/path_no_case.h"

namespace korvantis::shell {

namespace {

// The name endings the loaders look for, grouped by what they load
// together.
const QList<QStringList>& MapFileKinds()
{
    static const QList<QStringList> kinds = {
        {QStringLiteral("pts.txt"), QStringLiteral("_borders.map"), QStringLiteral("_states.txt")},
        {QStringLiteral("apt.out")},
        {QStringLiteral("ils.out")},
        {QStringLiteral("ats.out")},
    };
    return kinds;
}

// Answers the first group with an ending that the name ends with, ignoring case. For example,
// "West_borders.map" matches the first group, so its pts.txt and _states.txt partners count with
// it.
const QStringList* KindOf(const QString& name)
{
    for (const QStringList& kind : MapFileKinds())
        for (const QString& ending : kind)
            if (name.endsWith(ending, Qt::CaseInsensitive))
                return &kind;
    return nullptr;
}

bool ContainsName(const QStringList& names, const QString& name)
{
    for (const QString& n : names)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString ShippedFilePath(const QString& folder, const QString& name)
{
    // Joins without doubling the slash: "Maps" and "Maps/" both give "Maps/x".
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

bool WriteNewFile(const QString& source, const QString& target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = in.readAll();
    if (!QDir().mkpath(QFileInfo(target).absolutePath()))
        return false;
    QFile out(target);
    // NewOnly: a file that appeared meanwhile is left alone.
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    // After a short write or a failed flush the partial file is removed, so a later run finds it
    // missing and tries again.
    const bool ok = out.write(bytes) == bytes.size() && out.flush();
    out.close();
    if (!ok)
        out.remove();
    return ok;
}

}  // namespace

QStringList InstallShippedFiles(const QString& programDir, const QString& from)
{
    // The shipped files by their folder relative to the program folder.
    QHash<QString, QStringList> shipped;
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString rel = QDir(from).relativeFilePath(it.next());
        const int slash = rel.lastIndexOf(QLatin1Char('/'));
        // The key is the folder with its trailing slash, or empty for the root.
        // "Maps/Europe/a.txt" gives the key "Maps/Europe/" and the name "a.txt".
        shipped[slash < 0 ? QString() : rel.left(slash + 1)] << rel.mid(slash + 1);
    }

    QStringList written;
    for (auto f = shipped.cbegin(); f != shipped.cend(); ++f) {
        const QString folder = f.key();
        const QStringList& ours = f.value();
        // The folder as the user spells it ("Maps/Europe/West/"): its
        // files are looked at, and missing ones written into it, so no
        // second folder of another case stands beside it.
        const QString target = ResolvePathNoCase(programDir + folder);
        QStringList present;
        for (const QString& real : AllPathsNoCase(programDir + folder))
            if (QFileInfo(real).isDir())
                present << QDir(real).entryList(QDir::Files | QDir::Hidden | QDir::System);
        for (const QString& name : ours) {
            if (ContainsName(present, name))
                continue;
            if (const QStringList* kind = KindOf(name)) {
                bool foreign = false;
                for (const QString& p : present) {
                    // A present file named like a shipped file in this folder counts as shipped.
                    // Any other present file with an ending of this kind marks the folder as the
                    // user's for that kind.
                    if (ContainsName(ours, p))
                        continue;
                    for (const QString& ending : *kind)
                        foreign = foreign || p.endsWith(ending, Qt::CaseInsensitive);
                }
                if (foreign)
                    continue;
            }
            if (WriteNewFile(from + QLatin1Char('/') + folder + name, ShippedFilePath(target, name)))
                written << folder + name;
        }
    }
    written.sort();
    return written;
}

namespace {
bool g_installShipped = true;
}

bool ShippedDataInstallOn() { return g_installShipped; }
void SetShippedDataInstall(bool on) { g_installShipped = on; }

}  // namespace korvantis::shell
