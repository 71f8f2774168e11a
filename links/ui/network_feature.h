#pragma once
// The network links as a feature of the main window: the decoded-data
// server, the RAW-data server and the RAW-data client with their menu items
// and tool buttons, the set-up window, their settings rows, the "/S", "/R"
// and "/C" switches.
#include <QObject>
#include <QRgb>
#include <memory>

#include "intake/aircraft_table.h"
#include "intake/decoder.h"
#include "intake/main_loop.h"
#include "platform/info_sink.h"
#include "intake/text_helpers.h"
#include "platform/ui/feature.h"
#include "links/ui/layer.h"

class QAction;
class QToolButton;
namespace korvantis::intake {
class MainTimer;
class RunLogFiles;
}  // namespace korvantis::intake
namespace korvantis::links {
class DecoderLink;
class NetworkLinks;
class RawClient;
}  // namespace korvantis::links
namespace korvantis::platform {
struct CommandLineFlags;
}  // namespace korvantis::platform

namespace korvantis::links::ui {

// The lamp on the RAW-data client's tool button: its colours (off, on, trying
// again) and its size in pixels.
namespace ClientStateColour {
inline constexpr QRgb kOff = 0xff808080, kOn = 0xff00a000, kReconnecting = 0xffe69600;
inline constexpr int kIconSize = 16;
}  // namespace ClientStateColour

class NetworkFeature : public QObject, public Feature {
    Q_OBJECT
public:
    // client: the RAW-data client the links work; texts: how the
    // decoded-data server writes the track.
    NetworkFeature(RawClient& client, Decoder& decoder, AircraftTable& planes, RunLogFiles& logs,
                   MainTimer& timer, DecoderLink& decoderLink, const CommandLineFlags& switches,
                   const TextOptions& texts, InfoSink& info);
    ~NetworkFeature() override;

    void Build(MainFrame& frame) override;
    void AddSettings(InitFile& settings) override;
    void AddSteps(ProgramSteps& steps) override;
    // The lines the tick made go to the servers' clients at its end.
    void ShowTick(int ticks) override;
    // The main loop's RAW-data client checks.
    RawClientService& LoopService() { return loopPart_; }

    NetworkLinks& Links() { return *links_; }

    // The menu items and tool buttons.
    void ServerStartStop();
    void RawServerStartStop();
    void RawClientStartStop();
    // "Network setup": a new window on every click.
    void ShowNetworkSetup();

    bool RawClientActive();
    bool RawClientHostIsDefault();


private:
    class LoopPart : public RawClientService {
    public:
        explicit LoopPart(NetworkFeature& f) : f_(f) {}
        bool RawClientActive() override { return f_.RawClientActive(); }
        bool RawClientHostIsDefault() override { return f_.RawClientHostIsDefault(); }
        void RawClientStartStop() override { f_.RawClientStartStop(); }

    private:
        NetworkFeature& f_;
    };
    void ShowControls();

    LoopPart loopPart_{*this};

    const CommandLineFlags& switches_;
    DecoderLink& decoderLink_;
    std::unique_ptr<NetworkLinks> links_;
    MainFrame* frame_ = nullptr;
    QAction* serverItem_ = nullptr;
    QAction* rawServerItem_ = nullptr;
    QAction* rawClientItem_ = nullptr;
    QAction* setupItem_ = nullptr;
    QToolButton* serverButton_ = nullptr;
    QToolButton* rawServerButton_ = nullptr;
    QToolButton* rawClientButton_ = nullptr;
};

}  // namespace korvantis::links::ui
