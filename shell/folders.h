#pragma once
// The program folders below the program folder, created at every start.
#include <QString>
#include <QStringList>

#include "shell/layer.h"

namespace korvantis::shell {

// The folders relative to the program folder, parents before children.
const QStringList& ProgramFolders();

// Creates the one folder level dir (a full name) unless it exists; throws
// KvError "Verzeichnis <dir> kann nicht erstellt werden" when it can neither
// be found nor made.  With anyCase, a folder whose path equals dir without
// regard to case counts as dir, and a new one is made in the parent as it
// is spelt on disk.
void MakeFolder(const QString& dir, bool anyCase = false);

// MakeFolder for every program folder, in order, below programDir (which ends
// with "/"), then for "extra".  The folders of the map, route and track
// files ("maps", "ssb1", "gpx" and below) are taken in any letter case.
void CreateProgramFolders(const QString& programDir);

// Removes what writes that were cut off (a kill, a crash) left in the
// program folder and its folders: the new files of whole-file replacements
// ("<file>.new-<process>-<count>") and partial downloads and unpacked
// members ("<file>.part").  Only a program holding the folder may run it.
// Answers how many files went.
int RemoveWriteLeftovers(const QString& programDir);

}  // namespace korvantis::shell
