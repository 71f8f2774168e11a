#pragma once
// The map data the program ships (world outline, region borders with their
// names, towns, airports, runways, ILS and ATS routes) and, in licences/,
// the notice naming its sources with their licence texts: built into the
// executable from data/ and written into the program folder when missing.
#include <QString>
#include <QStringList>

#include "shell/layer.h"

namespace korvantis::shell {

// The resource folder the shipped map data lies in.
inline QString ShippedDataRoot() { return QStringLiteral(":/shipped"); }

// Writes every file below the folder `from` to the same relative place below
// programDir (which ends with "/") when it is not there; returns the relative
// names written, in sorted order.  Never writes over a file: a file of the
// same name in any letter case counts as there.  A folder that holds map
// files of the user's own of the kind the program loads together (region
// borders: "*pts.txt", "*_borders.map", "*_states.txt"; runways "*apt.out";
// ILS "*ils.out"; ATS routes "*ats.out") gets none of the shipped files of
// that kind, so they do not mix with the user's.
QStringList InstallShippedFiles(const QString& programDir, const QString& from = ShippedDataRoot());

// Whether the start-up installs the shipped data (on in the program; tests
// that start a window in an empty folder switch it off).
bool ShippedDataInstallOn();
void SetShippedDataInstall(bool on);

}  // namespace korvantis::shell
