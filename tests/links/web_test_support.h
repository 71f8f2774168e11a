#pragma once
// The web side of the tests: no request may leave the loopback interface
// and no browser is ever started.  loopback_guard.cpp turns the downloads'
// loopback guard on for the whole test program (a request elsewhere fails
// the test that made it) and installs a browser opener that only records.
#include <QList>
#include <QUrl>

namespace websupport {
// The addresses handed to the browser since the last Clear.
QList<QUrl>& OpenedPages();
// Whether the recording opener answers success.
void SetBrowserWorks(bool works);
}  // namespace websupport
