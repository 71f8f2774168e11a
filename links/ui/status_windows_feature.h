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
#include "links/ui/layer.h"

class QAction;
class QToolButton;

namespace korvantis::links::ui {

class DecoderFeature;
class FramerateWindow;
class DecoderStatusWindow;

class StatusWindowsFeature : public QObject, public Feature {
    Q_OBJECT
public:
    StatusWindowsFeature(Decoder& decoder, MainLoop& loop, DecoderFeature& decoderFeature);

    void Build(MainFrame& frame) override;
    void AddSettings(InitFile& settings) override;
    // The main loop's frame-rate chart and the decoder's status frames.
    FramerateChartService& LoopService() { return loopPart_; }
    HeartBeatEvents& DecodeListener() { return decodePart_; }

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

    void UpdateFramerateChart();
    // A status frame of the decoder, and its chart drawn.
    void AddHeartBeat(const HeartBeatSample& sample);
    void DrawHeartBeatChart();

private:
    class LoopPart : public FramerateChartService {
    public:
        explicit LoopPart(StatusWindowsFeature& f) : f_(f) {}
        void UpdateFramerateChart() override { f_.UpdateFramerateChart(); }

    private:
        StatusWindowsFeature& f_;
    };
    class DecodePart : public HeartBeatEvents {
    public:
        explicit DecodePart(StatusWindowsFeature& f) : f_(f) {}
        void AddHeartBeat(const HeartBeatSample& sample) override { f_.AddHeartBeat(sample); }
        void DrawHeartBeatChart() override { f_.DrawHeartBeatChart(); }

    private:
        StatusWindowsFeature& f_;
    };
    LoopPart loopPart_{*this};
    DecodePart decodePart_{*this};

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

}  // namespace korvantis::links::ui
