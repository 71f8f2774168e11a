#pragma once
// Writes ZIP archives for the test server and the tests: ordinary ones, and
// hostile ones whose members climb out of the target folder, name absolute
// paths or drive letters, or are symbolic links.
#include <QByteArray>
#include <QString>
#include <vector>

#include "sim/layer.h"

namespace korvantis::sim {

struct ZipMember {
    QByteArray Name;      // as stored, byte for byte
    QByteArray Data;      // the content (a link's target for a link)
    bool Link = false;    // stored as a Unix symbolic link
    bool Folder = false;  // a folder entry (Name ends with "/")
    bool Stored = false;  // kept uncompressed
};

// Writes the archive; false when it cannot be written.
bool WriteZip(const QString& file, const std::vector<ZipMember>& members);
// The same as bytes.
QByteArray ZipBytes(const std::vector<ZipMember>& members);

// One harmless member "good.txt" among members that must be refused:
// "../evil.txt", "a/../../evil2.txt", "a\..\..\evil3.txt", "/tmp/korvantis-evil.txt",
// "C:/evil4.txt", "C:evil5.txt" and the link "link" to "/etc/passwd".
std::vector<ZipMember> HostileMembers();

}  // namespace korvantis::sim
