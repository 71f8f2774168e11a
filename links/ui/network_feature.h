#pragma once
// The network links as a feature of the main window: the decoded-data
// server, the RAW-data server and the RAW-data client with their menu items
// and tool buttons, the set-up window, their settings rows, the "/S", "/R"
// and "/C" switches, and the decoding's calls into the servers.
#include <QObject>
#include <memory>

#include "intake/aircraft_table.h"
#include "intake/decoder.h"
#include "intake/main_loop.h"
#include "intake/text_helpers.h"
#include "platform/ui/feature.h"

class DecoderLink;
class MainTimer;
class NetworkLinks;
class QAction;
class QToolButton;
class RunLogFiles;
struct CommandLineFlags;

class NetworkFeature : public QObject,
                       public Feature,
                       public MainLoopDuties,
                       public DecodeEvents,
                       public AircraftEvents {
    Q_OBJECT
public:
    // texts: how the decoded-data server writes the track.
    NetworkFeature(Intake& intake, Decoder& decoder, const AircraftTable& planes, RunLogFiles& logs,
                   MainTimer& timer, DecoderLink& decoderLink, const CommandLineFlags& switches,
                   const TextOptions& texts, InfoSink& info);
    ~NetworkFeature() override;

    void Build(MainFrame& frame) override;
    void AddSettings(InitFile& settings) override;
    void AddSteps(ProgramSteps& steps) override;
    // The lines the tick made go to the servers' clients at its end.
    void ShowTick() override;
    MainLoopDuties* LoopDuties() override { return this; }
    DecodeEvents* DecodeListener() override { return this; }
    AircraftEvents* AircraftListener() override { return this; }

    NetworkLinks& Links() { return *links_; }

    // The menu items and tool buttons.
    void ServerStartStop();
    void RawServerStartStop();
    void RawClientStartStop() override;
    // "Network setup": a new window on every click.
    void ShowNetworkSetup();

    // MainLoopDuties
    bool RawClientActive() override;
    bool RawClientHostIsDefault() override;

    // The decoding's and the table's calls.
    void ServerSendMsg(int slot, int type) override;
    void ServerSendId(int slot) override;
    void RawServerSendToAll(const QByteArray& line) override;
    void ServerSendAir(int slot) override;
    QString CountryOfAddress(int address) override { return DecodeEvents::CountryOfAddress(address); }

private:
    void ShowControls();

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
