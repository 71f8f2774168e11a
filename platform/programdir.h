#pragma once
#include <QString>

#include "platform/layer.h"

namespace korvantis::platform {

// The program folder with a trailing "/": the folder named by KORVANTIS_HOME
// when that is set, else the executable's folder.  Every relative file name
// of the program is built on it.
QString ProgramDir();
// For tests and for start-up before QCoreApplication exists.
void SetProgramDir(const QString& dir);

}  // namespace korvantis::platform
