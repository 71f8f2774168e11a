#pragma once
// The decoder status window and the frame-rate window as a feature of the
// main window: their menu items and tool buttons, the status frames and the
// frame-rate history they show, and the status window's remembered place.
#include <QObject>

#include "intake/decoder.h"
#include "intake/main_loop.h"
#include "platform/ui/feature.h"
#include "platform/ui/tool_window.h"
#include "platform/ui/window_rect.h"

class DecoderFeature;
class QAction;
class QToolButton;
class FramerateWindow;
class DecoderStatusWindow;

class StatusWindowsFeature : public QObject, public Feature, public MainLoopDuties, public DecodeEvents {
    Q_OBJECT
public:
    StatusWindowsFeature(Decoder& decoder, MainLoop& loop, DecoderFeature& decoderFeature);

    void Build(MainFrame& frame) override;
    void AddSettings(InitFile& settings) override;
    MainLoopDuties* LoopDuties() override { return this; }
    DecodeEvents* DecodeListener() override { return this; }

    // "decoder status" and its tool button: shows or hides the window.
    void ToggleDecoderStatus();
    // "Famerate history" and its tool button: a new window at every click,
    // which takes the updates over; each is freed when it is closed.
    void ShowFramerateWindow();

    DecoderStatusWindow* StatusWindow() const { return statusWindow_; }
    const StatusWindowOptions& StatusWindowShown() const { return statusShown_; }
    ToolWindow& StatusTool() { return *statusTool_; }
    // The newest frame-rate window, none once it is closed.
    FramerateWindow* RateWindow() const;
    WindowRect& DecoderStatusPlace() { return statusTool_->Place; }
    bool FramerateWindowOpen() const { return framerateWindowOpen_; }

    // MainLoopDuties
    void UpdateFramerateChart() override;
    // DecodeEvents
    void AddHeartBeat(const HeartBeatSample& sample) override;
    void DrawHeartBeatChart() override;

private:
    void ShowItems();

    // Whether the decoder status window is shown, as the decoder reads it.
    StatusWindowOptions statusShown_;
    MainLoop& loop_;
    DecoderFeature& decoderFeature_;
    QWidget* window_ = nullptr;
    DecoderStatusWindow* statusWindow_ = nullptr;   // exists from start to end
    ToolWindow* statusTool_ = nullptr;
    NewestWindow<FramerateWindow> framerateWindow_;
    bool framerateWindowOpen_ = false;
    QAction* statusItem_ = nullptr;
    QAction* framerateItem_ = nullptr;
    QToolButton* statusButton_ = nullptr;
    QAction* statusButtonPlace_ = nullptr;   // the tool bar's action that shows the button
    QToolButton* framerateButton_ = nullptr;
};
