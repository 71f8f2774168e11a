#pragma once
// The aircraft manager: the writer of the unknown-aircraft list for every
// new aircraft the database does not know, and the "Aircraftmanager" tool
// window ("other" > "manage unknown aircraft", tool button "Aircraft
// Manager") with the list cleaning, the page import and the database
// download.
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "aircraftdata/aircraft_manager.h"
#include "aircraftdata/ui/database_download.h"
#include "intake/aircraft_table.h"
#include "platform/info_sink.h"
#include "platform/ui/feature.h"
#include "aircraftdata/ui/layer.h"

class QAction;
class QToolButton;
namespace korvantis::links::ui {
class WebLinksFeature;
}  // namespace korvantis::links::ui
namespace korvantis::platform::ui {
class ToolWindow;
}  // namespace korvantis::platform::ui

namespace korvantis::aircraftdata::ui {

class AircraftDataFeature;
class AircraftManagerWindow;

class AircraftManagerFeature : public QObject, public Feature {
    Q_OBJECT
public:
    // htmlPath: the folder of the saved pages (a setting).
    // web: opens the registration service's start page ("open Vellmark").
    AircraftManagerFeature(AircraftDataFeature& data, Downloader& downloader, const Endpoints& endpoints,
                           QString& htmlPath, WebLinksFeature& web, InfoSink& info);
    ~AircraftManagerFeature() override;

    void Build(MainFrame& frame) override;
    void AddSteps(ProgramSteps& steps) override;
    // The window's place, "AAmanagerLeft" .. "AAmanagerHeight".
    void AddSettings(InitFile& settings) override;
    // The new aircraft the database does not know.
    AircraftEvents& AircraftListener() { return aircraftPart_; }

    // The new aircraft goes on the unknown list; a failure is one line of
    // the error log and nothing more.
    void ReportUnknownAircraft(int address);

    // The menu toggle: shows or hides the window.
    void ToggleWindow();
    void ShowUnknownList();
    void ShowKnownList();
    // "read HTML-File": one page now, then one a second while shown.
    void ReadHtml();
    // "Erase ALL unknown aircraft", after the question.
    void EraseAll();
    void SelectHtmlFolder();

    // Asks for a page file, by default with the file dialog "HtmlOpenDialog"
    // (tests answer it); empty: cancelled.
    std::function<QString(const QString& folder)> AskPageFile;

    AircraftManagerWindow* Window() const { return window_; }
    AircraftManagerFiles& Files() { return files_; }
    DatabaseDownload& Download() { return download_; }
    QAction* MenuItem() const { return item_; }

private:
    class AircraftPart : public AircraftEvents {
    public:
        explicit AircraftPart(AircraftManagerFeature& f) : f_(f) {}
        void ReportUnknownAircraft(int address) override { f_.ReportUnknownAircraft(address); }

    private:
        AircraftManagerFeature& f_;
    };
    AircraftPart aircraftPart_{*this};

    AircraftDataFeature& data_;
    QString& htmlPath_;
    WebLinksFeature& web_;
    AircraftManagerFiles files_;
    DatabaseDownload download_;
    MainFrame* frame_ = nullptr;
    AircraftManagerWindow* window_ = nullptr;
    // Shows and hides the window where it stood last.
    std::unique_ptr<ToolWindow> tool_;
    QAction* item_ = nullptr;
    QToolButton* button_ = nullptr;
    bool cursorSet_ = false;
};

}  // namespace korvantis::aircraftdata::ui
