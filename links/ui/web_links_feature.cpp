/*
 * Builds the "other" menu's entries: an "Internet Webpages" submenu with two pages and an "about"
 * entry. Each action is wired through the frame's Guard to a member that opens an address from the
 * endpoints or shows a new About window. A page that cannot be opened ends up as a line in the
 * info sink. Build has to run before ShowAbout, because ShowAbout uses the frame that Build
 * stores.
 */
#include "links/ui/web_links_feature.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>

#include "links/ui/about_window.h"
#include "links/web_links.h"

namespace korvantis::links::ui {

WebLinksFeature::WebLinksFeature(const Endpoints& endpoints, InfoSink& info) : endpoints_(endpoints), info_(info) {}

void WebLinksFeature::Build(MainFrame& frame)
{
    // Kept for ShowAbout, which parents each About window to the frame's window and wires its
    // homepage link through the same Guard.
    frame_ = &frame;
    QMenu* other = frame.Menu("other1", "other");
    QMenu* pages = other->addMenu(QStringLiteral("Internet Webpages"));
    pages->setObjectName(QStringLiteral("InternetWebpages1"));
    QAction* home = pages->addAction(QStringLiteral("Harlund"));
    home->setObjectName(QStringLiteral("Harlund1"));
    home->setStatusTip(QStringLiteral("goto my homepage"));
    connect(home, &QAction::triggered, this, frame.Guard([this] { OpenHomepage(); }));
    QAction* vellmark = pages->addAction(QStringLiteral("Vellmark"));
    vellmark->setObjectName(QStringLiteral("Vellmark1"));
    vellmark->setStatusTip(QStringLiteral("goto vellmark"));
    connect(vellmark, &QAction::triggered, this, frame.Guard([this] { OpenVellmark(); }));

    QAction* about = other->addAction(QStringLiteral("about"));
    about->setObjectName(QStringLiteral("about1"));
    about->setStatusTip(QStringLiteral("about this program"));
    connect(about, &QAction::triggered, this, frame.Guard([this] { ShowAbout(); }));
}

void WebLinksFeature::Open(const QString& address)
{
    QString message;
    // OpenWebPage fills message only on failure, so success adds nothing to the info list.
    if (!OpenWebPage(address, &message))
        info_.AddInfoLine(message);
}

void WebLinksFeature::OpenHomepage()
{
    Open(endpoints_.Homepage);
}

void WebLinksFeature::OpenVellmark()
{
    Open(endpoints_.Vellmark);
}

AboutWindow* WebLinksFeature::ShowAbout()
{
    // A new window at every click; the earlier ones stay as they are.
    auto* w = new AboutWindow(endpoints_.Homepage, frame_ ? &frame_->Window() : nullptr);
    connect(w, &AboutWindow::homepageClicked, this, frame_->Guard([this] { OpenHomepage(); }));
    // Held through QPointer entries, so a window that has since been destroyed reads as null in
    // the list.
    abouts_ << w;
    w->show();
    return w;
}

}  // namespace korvantis::links::ui
