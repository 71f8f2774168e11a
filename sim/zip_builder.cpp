/*
 * Writes ZIP archives through libzip from a list of members, and supplies a hostile member list
 * for tests. WriteZip adds each member to an archive file. ZipBytes runs WriteZip into a temporary
 * folder and reads the file back, and HostileMembers can feed either of them. libzip buffer
 * sources read their data only when the archive is closed, so each member's bytes must stay alive
 * until zip_close.
 */
#include "sim/zip_builder.h"

#include <QFile>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <zip.h>

namespace korvantis::sim {

bool WriteZip(const QString& file, const std::vector<ZipMember>& members)
{
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(file).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z)
        return false;
    // The sources read the buffers when the archive is closed.
    std::vector<QByteArray> keep;
    // Reserving one slot per member keeps push_back from reallocating keep while earlier sources
    // still point into its elements.
    keep.reserve(members.size());
    // A failed member clears ok but the loop goes on, so the archive still holds the other members
    // and the call returns false.
    bool ok = true;
    for (const ZipMember& m : members) {
        if (m.Folder) {
            if (zip_dir_add(z, m.Name.constData(), ZIP_FL_ENC_RAW) < 0)
                ok = false;
            continue;
        }
        keep.push_back(m.Data);
        zip_source_t* src = zip_source_buffer(z, keep.back().constData(), keep.back().size(), 0);
        if (!src) {
            ok = false;
            continue;
        }
        // ZIP_FL_ENC_RAW stores names such as "../evil.txt" unchanged, and ZIP_FL_OVERWRITE lets a
        // repeated name replace the earlier member.
        const zip_int64_t i = zip_file_add(z, m.Name.constData(), src, ZIP_FL_ENC_RAW | ZIP_FL_OVERWRITE);
        if (i < 0) {
            zip_source_free(src);
            ok = false;
            continue;
        }
        if (m.Stored)
            zip_set_file_compression(z, static_cast<zip_uint64_t>(i), ZIP_CM_STORE, 0);
        // The Unix mode goes in the upper 16 bits of the external attributes, and S_IFLNK marks
        // the member's data as the link target.
        if (m.Link)
            zip_file_set_external_attributes(z, static_cast<zip_uint64_t>(i), 0, ZIP_OPSYS_UNIX,
                                             static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16);
    }
    if (zip_close(z) < 0) {
        zip_discard(z);
        return false;
    }
    return ok;
}

QByteArray ZipBytes(const std::vector<ZipMember>& members)
{
    QTemporaryDir dir;
    const QString name = dir.path() + QStringLiteral("/a.zip");
    if (!WriteZip(name, members))
        return {};
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

std::vector<ZipMember> HostileMembers()
{
    return {
        {"good.txt", "good\r\n", false, false},
        {"../evil.txt", "evil\r\n", false, false},
        {"a/../../evil2.txt", "evil\r\n", false, false},
        {"a\\..\\..\\evil3.txt", "evil\r\n", false, false},
        {"/tmp/korvantis-evil.txt", "evil\r\n", false, false},
        {"C:/evil4.txt", "evil\r\n", false, false},
        {"C:evil5.txt", "evil\r\n", false, false},
        {"link", "/etc/passwd", true, false},
    };
}

}  // namespace korvantis::sim
