#pragma once
// The order of the keys in the settings file "initfile.txt".
//
// The main window hands this order to its InitFile.  Each key's default,
// form and write rule are stated once, in the row of the feature that owns
// the key; this list says only where the key stands in the file.  A new key
// gets its line here, at its place, and its row in its feature.
#include <QStringList>

#include "shell/layer.h"

namespace korvantis::shell {

const QStringList& SettingsKeyOrder();

}  // namespace korvantis::shell
