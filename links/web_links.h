#pragma once
// Web pages handed to the user's browser.  Only http and https addresses are
// handed over (the addresses are settings and may be edited by hand; a file
// or desktop-entry address could start a local program).  The opener is
// replaceable, so the tests record the addresses and never start a browser.
#include <QString>
#include <QUrl>
#include <functional>

#include "links/layer.h"

namespace korvantis::links {

using BrowserOpener = std::function<bool(const QUrl&)>;
// Installs an opener; an empty one brings back the desktop's
// (QDesktopServices::openUrl).  Answers the one it replaces.
BrowserOpener SetBrowserOpener(BrowserOpener opener);

// Opens address in the browser.  False, with the line for the info list in
// message ("## cannot open <address>"), when it is no http or https
// address or the browser could not be started.
bool OpenWebPage(const QString& address, QString* message);

}  // namespace korvantis::links
