#pragma once
// The main window: a frame (menu bar, tool bar, status bar, map area, side
// panel) and the ordered list of the program's features.  It owns the core
// objects the features share, runs the start-up and close sequences, reads
// and writes the settings file and drives the main loop's timer.
#include <QMainWindow>
#include <memory>
#include <vector>

#include "platform/settings_file.h"
#include "platform/ui/feature.h"
#include "platform/command_line.h"
#include "intake/ui/info_list.h"
#include "shell/program_core.h"
#include "shell/layer.h"

class QLabel;
class QStatusBar;
class QTimer;
class QToolBar;
class QVBoxLayout;
namespace korvantis::display::ui {
class MapFeature;
}  // namespace korvantis::display::ui
namespace korvantis::intake::ui {
class ListsFeature;
}  // namespace korvantis::intake::ui
namespace korvantis::links::ui {
class DecoderFeature;
}  // namespace korvantis::links::ui

namespace korvantis::shell {

class MainWindow : public QMainWindow, public MainFrame {
    Q_OBJECT
public:
    // capacity: size of the aircraft table; variant: "small" or "big".
    MainWindow(int capacity, const QString& variant, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The start-up sequence; run once, right after the window is made.
    void RunStartup();
    // The close sequence; run when the window closes.
    void RunClose();
    // The process's command line, the program name first (set before RunStartup).
    QStringList Arguments;

    // One wake-up of the main loop standing for `ticks` ticks, and what it
    // changed shown.
    void Tick(int ticks = 1);
    // The timer waits this many ticks at most while little arrives, and
    // wakes at every tick while more than kBusyBytesPerTick come in a tick
    // with the decoder port open; every kBusyNetworkTicksPerWake ticks while
    // they come from the RAW-data client alone.
    static constexpr int kMaxTicksPerWake = 4;
    static constexpr int kBusyNetworkTicksPerWake = 2;
    static constexpr qint64 kBusyBytesPerTick = 512;
    static constexpr int kTickMs = 16;
    // Lays the window out after a change of the full-graphic mode or of the
    // decoded-data list.
    void Relayout() override;

    // A hint in the status bar's single panel; an empty hint brings the six
    // panels back.
    void ShowHint(const QString& hint);

    void LoadSettings();
    void SaveSettings();
    const InitFile& Settings() const { return settings_; }
    // The work hung on the start-up and close steps (tests add to it).
    ProgramSteps& Steps() { return steps_; }

    ProgramCore& Core() { return *core_; }
    // The info list every part writes its lines to.
    InfoList& Info() { return info_; }
    // The feature of type T in the list (the first one), or none.
    template <class T>
    T* Find() const
    {
        for (const auto& f : features_)
            if (auto* t = dynamic_cast<T*>(f.get()))
                return t;
        return nullptr;
    }

    // How far start-up got: the last step that ran to its end, none before.
    int LastStartStep() const { return lastStartStep_; }
    bool StartedUpTo(StartStep step) const { return lastStartStep_ >= static_cast<int>(step); }
    // The settings file was read to its end (or there was none); only then
    // does the close write it.
    bool SettingsRead() const { return settingsRead_; }
    // Why the settings file was not read (it exists but is unreadable or cut
    // short), empty when it was.
    const QString& SettingsDamage() const { return settingsDamage_; }
    // The main window's bounds as the settings keep them: the normal ones
    // while it is maximised.
    QRect NormalBounds() const;
    QTimer* MainLoopTimer() const { return timer_; }

    // ---- MainFrame ----
    QMainWindow& Window() override { return *this; }
    QMenu* Menu(const char* objectName, const char* caption) override;
    QToolBar* ToolBar() override;
    QStatusBar* StatusBar() override { return statusBar_; }
    QLabel* StatusPanel(int index) override { return statusPanels_[index]; }
    QWidget* MapArea() override { return mapArea_; }
    QVBoxLayout* SidePanel() override { return sideLayout_; }
    void AddToSidePanel(SidePlace place, QWidget* control, int stretch = 0) override;
    void LogError(const QString& text) override;

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool event(QEvent* e) override;

private:
    // Centred on the primary screen: where the window stands with no place of its own.
    void Centre();
    // The features in their order: menus, tool buttons, panel controls,
    // settings rows and steps are built in this order.
    void AddFeatures();
    template <class T, class... Args>
    T& Add(Args&&... args);
    void BuildFrame();
    void BuildEndItem();
    void AddOwnSteps(ProgramSteps& steps);
    void AddOwnSettings(InitFile& t);

    // The window's timer as the main timer switches it.
    class WindowTimer : public TimerSwitch {
    public:
        explicit WindowTimer(MainWindow& w) : w_(w) {}
        void SwitchTimer(bool running) override
        {
            if (running) {
                w_.PlanWake(1);
                w_.timer_->start();
            } else
                w_.timer_->stop();
        }

    private:
        MainWindow& w_;
    };

    QString variant_;
    // Made before everything that writes to it, and gone after.
    InfoList info_;
    WindowTimer windowTimer_{*this};
    std::unique_ptr<ProgramCore> core_;
    std::vector<std::unique_ptr<Feature>> features_;
    ListsFeature* lists_ = nullptr;
    DecoderFeature* decoder_ = nullptr;
    ProgramSteps steps_;
    InitFile settings_;

    QWidget* mapArea_ = nullptr;
    MapFeature* map_ = nullptr;   // its map image is sized by the layout
    QWidget* sidePanel_ = nullptr;
    QVBoxLayout* sideLayout_ = nullptr;
    int sidePlaceCounts_[kSidePlaceCount] = {};   // controls in each place of the side panel
    QStatusBar* statusBar_ = nullptr;
    QLabel* statusPanels_[6] = {};
    QTimer* timer_ = nullptr;
    // The timer's wake-ups: the ticks the next one stands for, and the
    // intake's byte count at the last one.
    void TimerWake();
    void PlanWake(int ticks);
    int wakeTicks_ = 1;
    qint64 bytesAtWake_ = 0;

    bool hintHandler_ = false;
    bool winMaximized_ = false;
    bool settingsRead_ = false;
    QString settingsDamage_;
    int lastStartStep_ = -1;
    bool closed_ = false;
};

// Caption of the main window before start-up adds the variant.
QString MainCaption();

}  // namespace korvantis::shell
