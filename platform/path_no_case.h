#pragma once
// Files and folders found without regard to the letter case of any part of
// their path, the way a user's copy of the program folder may spell them
// ("Maps/Europe/West/", "SSB1/").
#include <QString>
#include <QStringList>

#include "platform/layer.h"

namespace korvantis::platform {

// Every existing path whose parts equal those of path without regard to
// case: the path as written first, then the others in name order.  Empty
// when there is none.
QStringList AllPathsNoCase(const QString& path);
// The first of AllPathsNoCase(path); empty when there is none.
QString FindPathNoCase(const QString& path);
// The path with its longest leading part that exists as a folder (without
// regard to case) spelt as on disk, and the rest as written: where a file or
// folder of that name is to be made so that it lands beside the user's own.
QString ResolvePathNoCase(const QString& path);

}  // namespace korvantis::platform
