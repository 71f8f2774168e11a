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
#include "platform/ui/feature.h"

class AircraftDataFeature;
class AircraftManagerWindow;
class QAction;
class QToolButton;
class ToolWindow;

class AircraftManagerFeature : public QObject, public Feature, public AircraftEvents {
    Q_OBJECT
public:
    // htmlPath: the folder of the saved pages (a setting).
    AircraftManagerFeature(AircraftDataFeature& data, Downloader& downloader, const Endpoints& endpoints,
                           QString& htmlPath, InfoSink& info);
    ~AircraftManagerFeature() override;

    void Build(MainFrame& frame) override;
    void AddSteps(ProgramSteps& steps) override;
    // The window's place, "AAmanagerLeft" .. "AAmanagerHeight".
    void AddSettings(InitFile& settings) override;
    AircraftEvents* AircraftListener() override { return this; }

    // AircraftEvents: the new aircraft goes on the unknown list; a failure
    // is one line of the error log and nothing more.
    void ReportUnknownAircraft(int address) override;

    // The menu toggle: shows or hides the window.
    void ToggleWindow();
    void ShowUnknownList();
    void ShowKnownList();
    // "read HTML-File": one page now, then one a second while shown.
    void ReadHtml();
    // "Erase ALL unknown aircraft", after the question.
    void EraseAll();
    void SelectHtmlFolder();

    // The registration service's start page ("open Vellmark"); the web
    // links feature answers it.
    std::function<void()> OpenVellmark;
    // Asks for a page file (tests answer it); empty: cancelled.
    std::function<QString(const QString& folder)> AskPageFile;

    AircraftManagerWindow* Window() const { return window_; }
    AircraftManagerFiles& Files() { return files_; }
    DatabaseDownload& Download() { return download_; }
    QAction* MenuItem() const { return item_; }

private:
    AircraftDataFeature& data_;
    QString& htmlPath_;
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
