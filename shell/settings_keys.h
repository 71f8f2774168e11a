#pragma once
// The complete key table of the settings file "initfile.txt": every key in
// the order the file holds it, with its group, its form, its write rule and
// what a start without it leaves.
//
// The main window hands this table to its InitFile.  A key that no feature
// has added a row for is read and written back by the table as it stands
// here, so the file keeps it whole while the feature is not built; a row a
// feature adds for one of these keys takes the key over (its place stays the
// one given here).  A new key gets its line here, at its place.
#include <vector>

#include "platform/settings_file.h"

const std::vector<InitKeySpec>& SettingsKeyTable();
