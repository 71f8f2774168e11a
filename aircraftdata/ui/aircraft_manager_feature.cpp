/*
 * Connects the aircraft manager window to its file and download helpers and to the main frame's
 * menu and tool bar. The constructor sets up the callbacks that need no window: the page folder
 * and the page-file question. Build creates the window and its tool window, sends the helpers'
 * info lines, list changes and busy state into the window, and hooks each window signal to a
 * guarded action. ToggleWindow flips the menu item's check mark and shows or hides the window to
 * match, reloading both lists from the files on every show. ReadHtml starts the window's import
 * timer, which imports one more page on each tick until it is stopped.
 */
#include "aircraftdata/ui/aircraft_manager_feature.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "aircraftdata/ui/aircraft_data_feature.h"
#include "aircraftdata/ui/aircraft_manager_window.h"
#include "links/ui/web_links_feature.h"
#include "platform/guard.h"
#include "platform/settings_file.h"
#include "platform/ui/tool_window.h"
#include "platform/ui/message_box.h"

namespace korvantis::aircraftdata::ui {

AircraftManagerFeature::AircraftManagerFeature(AircraftDataFeature& data, Downloader& downloader,
                                               const Endpoints& endpoints, QString& htmlPath, WebLinksFeature& web,
                                               InfoSink& info)
    : data_(data), htmlPath_(htmlPath), web_(web), files_(info), download_(downloader, endpoints, data)
{
    // The path is read at each call, not copied, so a folder chosen later by SelectHtmlFolder is
    // used without wiring anything again; htmlPath_ refers to a string owned outside this class.
    files_.HtmlPath = [this] { return htmlPath_; };
    // window_ is read when the dialog opens, so before Build the dialog has no parent; the answer
    // is the first chosen file, or empty on cancel, which SelectHtmlFolder treats as no choice.
    AskPageFile = [this](const QString& folder) {
        QFileDialog dialog(window_, QString(), folder, QStringLiteral("VELLMARK (*.htm *.html)"));
        dialog.setObjectName(QStringLiteral("HtmlOpenDialog"));
        dialog.setDefaultSuffix(QStringLiteral("htm"));
        dialog.setFileMode(QFileDialog::ExistingFile);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            return dialog.selectedFiles().first();
        return QString();
    };
}

// A download still busy at destruction would otherwise leave the wait cursor on Qt's override
// stack.
AircraftManagerFeature::~AircraftManagerFeature()
{
    if (cursorSet_)
        QApplication::restoreOverrideCursor();
}

void AircraftManagerFeature::Build(MainFrame& frame)
{
    frame_ = &frame;
    window_ = new AircraftManagerWindow(&frame.Window());
    tool_ = std::make_unique<ToolWindow>(*window_);
    AircraftManagerWindow& w = *window_;
    // These lambdas capture the window itself; the window is a child of the main window.
    files_.Info = [&w](const QString& s) { w.AddInfo(s); };
    files_.KnownChanged = [this] { ShowKnownList(); };
    files_.UnknownChanged = [this] { ShowUnknownList(); };
    download_.Info = [&w](const QString& s) { w.AddInfo(s); };
    // setOverrideCursor pushes onto a stack, so a push or pop happens only when the state changes:
    // Busy(true) twice pushes once, and one Busy(false) then pops it.
    download_.Busy = [this](bool on) {
        if (on && !cursorSet_)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else if (!on && cursorSet_)
            QApplication::restoreOverrideCursor();
        cursorSet_ = on;
    };

    connect(&w, &AircraftManagerWindow::eraseUfosClicked, this, frame.Guard([this] { files_.EraseUfoLines(); }));
    connect(&w, &AircraftManagerWindow::eraseAllClicked, this, frame.Guard([this] { EraseAll(); }));
    connect(&w, &AircraftManagerWindow::checkKnownClicked, this,
            frame.Guard([this] { files_.DropKnownDuplicates(); }));
    connect(&w, &AircraftManagerWindow::openVellmarkClicked, this, frame.Guard([this] { web_.OpenVellmark(); }));
    connect(&w, &AircraftManagerWindow::selectHtmlFolderClicked, this, frame.Guard([this] { SelectHtmlFolder(); }));
    connect(&w, &AircraftManagerWindow::readHtmlClicked, this, frame.Guard([this] { ReadHtml(); }));
    connect(&w, &AircraftManagerWindow::downloadClicked, this,
            frame.Guard([this] { download_.DownloadDatabase(); }));
    connect(&w, &AircraftManagerWindow::closeClicked, this, frame.Guard([this] { ToggleWindow(); }));
    // The timer fires once a second (set by the window), and each tick imports one more page.
    connect(w.ImportTimer(), &QTimer::timeout, this, frame.Guard([this] { files_.ImportNextPage(true); }));

    QMenu* other = frame.Menu("other1", "other");
    item_ = other->addAction(QStringLiteral("manage unknown aircraft"));
    item_->setObjectName(QStringLiteral("manageunknownaircraft1"));
    item_->setCheckable(true);
    item_->setStatusTip(QStringLiteral("open the Aircraft-Manager"));
    // The check mark changes only through the toggle.
    connect(item_, &QAction::triggered, this, [this, &frame] {
        // Qt has already flipped a checkable action's mark before triggered is emitted; flipping
        // it back lets ToggleWindow's own flip decide. Without this the two flips would cancel,
        // and the mark would disagree with the window.
        item_->setChecked(!item_->isChecked());
        frame.RunGuarded([this] { ToggleWindow(); });
    });
    button_ = new QToolButton(frame.ToolBar());
    button_->setObjectName(QStringLiteral("ToolButton23"));
    button_->setText(QStringLiteral("Aircraft Manager"));
    button_->setToolTip(QStringLiteral("Aircraft Manager"));
    button_->setStatusTip(QStringLiteral("Aircraft Manager"));
    frame.ToolBar()->addWidget(button_);
    connect(button_, &QToolButton::clicked, this, frame.Guard([this] { ToggleWindow(); }));
}

void AircraftManagerFeature::AddSteps(ProgramSteps& steps)
{
    // The window's lists as the files are at start.
    steps.OnStart(StartStep::DataFiles, [this] {
        ShowUnknownList();
        ShowKnownList();
    });
}

void AircraftManagerFeature::AddSettings(InitFile& t)
{
    t.SetGroup(SettingsGroup::ToolWindowPlaces);
    tool_->AddPlaceSettings(t, QStringLiteral("AAmanager"), &frame_->Window());
}

void AircraftManagerFeature::ReportUnknownAircraft(int address)
{
    QString error;
    bool ok = false;
    const QString country = data_.Countries().CountryName(address);
    // The country is looked up outside the guard; an exception inside it becomes the error text
    // through the second lambda.
    Guarded([&] { ok = files_.AddUnknown(address, country, &error); }, [&](const QString& what) { error = what; });
    // The address is masked to 24 bits and written as six upper-case hex digits, e.g. 0x3C65A
    // gives "03C65A". Before Build (frame_ null) a failure is dropped.
    if (!ok && frame_)
        frame_->LogError(QStringLiteral("reportufo ") +
                         QString::number(address & 0xFFFFFF, 16).toUpper().rightJustified(6, QLatin1Char('0')) +
                         QStringLiteral(": ") + error);
}

void AircraftManagerFeature::ToggleWindow()
{
    // Before Build there is no window, and the check mark stays as it is.
    if (!window_)
        return;
    // The flipped check mark is the wanted state: checked shows the window, unchecked hides it.
    item_->setChecked(!item_->isChecked());
    if (item_->isChecked()) {
        // The lists as the files are now: aircraft seen meanwhile, or a
        // file changed by hand, show when the window comes up.
        ShowUnknownList();
        ShowKnownList();
        tool_->ShowHide(true);
        window_->raise();
    } else {
        // The page import stops with the window; hideEvent stops the timer as well.
        window_->ImportTimer()->stop();
        tool_->ShowHide(false);
    }
}

void AircraftManagerFeature::ShowUnknownList()
{
    if (window_)
        window_->ShowUnknown(files_.LoadUnknown());
}

void AircraftManagerFeature::ShowKnownList()
{
    if (window_)
        window_->ShowKnown(files_.LoadKnown());
}

void AircraftManagerFeature::ReadHtml()
{
    // One page is read at once, and the timer reads the rest.
    files_.ImportNextPage(false);
    if (window_)
        window_->ImportTimer()->start();
}

void AircraftManagerFeature::EraseAll()
{
    // Only Ok erases; Cancel or closing the box leaves the list.
    if (ShowMessageBox(MsgKind::WarningOkCancel, QStringLiteral("Warning"),
                       QStringLiteral("Do you really want to erase the list of unknown aircraft?")) != MsgButton::Ok)
        return;
    files_.EraseUnknownList();
}

void AircraftManagerFeature::SelectHtmlFolder()
{
    const QString file = AskPageFile ? AskPageFile(htmlPath_) : QString();
    if (file.isEmpty())
        return;
    // The folder of the chosen file, with a trailing slash, e.g. "/data/pages/a.htm" gives
    // "/data/pages/"; the shared setting string itself is changed.
    htmlPath_ = QFileInfo(file).absolutePath() + QLatin1Char('/');
    if (window_)
        window_->AddInfo(QStringLiteral("Path: ") + htmlPath_);
}

}  // namespace korvantis::aircraftdata::ui
