/*
 * Picks the data file to open: the relative name when that file exists from the current folder,
 * else the same name under ProgramDir().
 */
#include "aircraftdata/data_file_host.h"

#include <QFileInfo>

#include "platform/programdir.h"

namespace korvantis::aircraftdata {

QString LocateDataFile(const QString& relativeName)
{
    if (QFileInfo::exists(relativeName))
        return relativeName;
    return ProgramDir() + relativeName;
}

}  // namespace korvantis::aircraftdata
