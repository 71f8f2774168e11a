/*
 * Opens web pages through one process-wide opener: the installed function if there is one, else
 * the desktop's. Addresses are checked before any opener sees them.
 */
#include "links/web_links.h"

#include <QDesktopServices>

namespace korvantis::links {

namespace {
BrowserOpener& Opener()
{
    static BrowserOpener opener;
    return opener;
}
}  // namespace

BrowserOpener SetBrowserOpener(BrowserOpener opener)
{
    BrowserOpener old = std::move(Opener());
    Opener() = std::move(opener);
    return old;
}

bool OpenWebPage(const QString& address, QString* message)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    bool ok = url.isValid() && !url.host().isEmpty() &&
              (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
    if (ok)
        ok = Opener() ? Opener()(url) : QDesktopServices::openUrl(url);
    if (!ok && message)
        *message = QStringLiteral("## cannot open ") + address;
    return ok;
}

}  // namespace korvantis::links
