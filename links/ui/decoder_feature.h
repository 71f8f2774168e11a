#pragma once
// The decoder box as a feature of the main window: the serial port, the
// decoder link and its menus, panel controls and tool-bar items, the
// voltage labels, "connect at Start", the decoder's settings rows and its
// start-up and close steps, and the main loop's port poll and gain steps.
#include <QObject>
#include <memory>

#include "intake/attached_box.h"
#include "intake/main_loop.h"
#include "links/decoder_link.h"
#include "platform/info_sink.h"
#include "platform/serial_port.h"
#include "platform/ui/feature.h"
#include "links/ui/layer.h"

class QAction;
class QLabel;
namespace korvantis::intake {
class Intake;
class MainTimer;
class RunLogFiles;
}  // namespace korvantis::intake
namespace korvantis::links {
class DecoderLink;
}  // namespace korvantis::links
namespace korvantis::platform {
struct CommandLineFlags;
}  // namespace korvantis::platform

namespace korvantis::links::ui {

class DecoderMenus;

class DecoderFeature : public QObject, public Feature {
    Q_OBJECT
public:
    // box: what the box is; the feature's link is its one writer.
    DecoderFeature(Intake& intake, AttachedBox& box, RunLogFiles& logs, MainLoop& loop, MainTimer& timer,
                   const CommandLineFlags& switches, InfoSink& info);
    ~DecoderFeature() override;

    void Build(MainFrame& frame) override;
    void AddSettings(InitFile& settings) override;
    void AddSteps(ProgramSteps& steps) override;
    void ShowTick(int ticks) override;
    // The main loop's port poll and gain steps.
    DecoderBoxService& LoopService() { return loopPart_; }

    DecoderLink& Link() { return *link_; }
    DecoderMenus& Menus() { return *menus_; }
    // The serial port of the decoder; tests put a simulated one in.
    SerialPort& Port() { return *port_; }
    void ReplacePort(std::unique_ptr<SerialPort> port) { port_ = std::move(port); }

    // "connect at Start".
    void ToggleConnectAtStart();

    // The port poll lights the receive lamp as well.
    bool PortOpen();
    bool ReadDecoderPort();
    void AgcStep();
    int AgcAuto();
    int AgcLast();

signals:
    // The link's controls changed (visibility, captions, check marks).
    void controlsChanged();

private:
    class Host;
    class PortForwarder;
    class LoopPart : public DecoderBoxService {
    public:
        explicit LoopPart(DecoderFeature& f) : f_(f) {}
        bool PortOpen() override { return f_.PortOpen(); }
        bool ReadDecoderPort() override { return f_.ReadDecoderPort(); }
        void AgcStep() override { f_.AgcStep(); }
        int AgcAuto() override { return f_.AgcAuto(); }
        int AgcLast() override { return f_.AgcLast(); }

    private:
        DecoderFeature& f_;
    };
    LoopPart loopPart_{*this};
    // The link's changes, told on as controlsChanged.
    class ChangePart : public DecoderLinkListener {
    public:
        explicit ChangePart(DecoderFeature& f) : f_(f) {}
        void LinkChanged() override { emit f_.controlsChanged(); }

    private:
        DecoderFeature& f_;
    };
    ChangePart changes_{*this};
    void ShowConnectAtStart();

    Intake& intake_;
    MainFrame* frame_ = nullptr;
    MainLoop& loop_;
    MainTimer& timer_;
    const CommandLineFlags& switches_;
    std::unique_ptr<SerialPort> port_;
    std::unique_ptr<SerialPort> portForwarder_;
    std::unique_ptr<Host> host_;
    std::unique_ptr<DecoderLink> link_;
    DecoderMenus* menus_ = nullptr;
    QAction* connectAtStartItem_ = nullptr;
    QLabel* signalLabel_ = nullptr;
    QLabel* referenceLabel_ = nullptr;
    QString shownSignal_, shownReference_;
};

}  // namespace korvantis::links::ui
