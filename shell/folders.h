#pragma once
// The program folders below the program folder, created at every start.
#include <QString>
#include <QStringList>

// The folders relative to the program folder, parents before children.
const QStringList& ProgramFolders();

// Creates the one folder level dir (a full name) unless it exists; throws
// KvError "Verzeichnis <dir> kann nicht erstellt werden" when it can neither
// be found nor made.
void MakeFolder(const QString& dir);

// MakeFolder for every program folder, in order, below programDir (which ends
// with "/"), then for "extra".
void CreateProgramFolders(const QString& programDir);
