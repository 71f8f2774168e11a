#pragma once
// The web pages opened in the browser ("other" > "Internet Webpages") and
// the About window ("other" > "about").
#include <QList>
#include <QObject>
#include <QPointer>

#include "links/endpoints.h"
#include "platform/info_sink.h"
#include "platform/ui/feature.h"
#include "links/ui/layer.h"

namespace korvantis::links::ui {

class AboutWindow;

class WebLinksFeature : public QObject, public Feature {
    Q_OBJECT
public:
    // info: the info list, told when a page cannot be opened.
    WebLinksFeature(const Endpoints& endpoints, InfoSink& info);

    void Build(MainFrame& frame) override;

    // The maker's home page and the registration service's start page; a
    // page that cannot be opened is a line of the info list.
    void OpenHomepage();
    void OpenVellmark();
    // A new About window, shown at once.
    AboutWindow* ShowAbout();

private:
    void Open(const QString& address);

    const Endpoints& endpoints_;
    InfoSink& info_;
    MainFrame* frame_ = nullptr;
    QList<QPointer<AboutWindow>> abouts_;
};

}  // namespace korvantis::links::ui
