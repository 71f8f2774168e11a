#pragma once
// Reply checking, dispatch and decoding: drains the frame ring into the
// aircraft table once per tick.
#include <QByteArray>
#include <QString>
#include <cstdint>

#include "display/view_state.h"
#include "intake/aircraft_table.h"
#include "intake/extended_squitter.h"
#include "intake/heartbeat_sample.h"
#include "intake/intake.h"
#include "intake/run_logs.h"

class TPortMap;

// Calls out of the decoder into the rest of the program; the defaults do
// nothing.  Tests record them.
class DecodeEvents {
public:
    virtual ~DecodeEvents() = default;
    virtual void ServerSendMSG(int /*slot*/, int /*type*/) {}
    virtual void ServerSendId(int /*slot*/) {}
    virtual void RAWServerSend2All(const QByteArray& /*line*/) {}
    virtual void ShowFiltered(int /*slot*/, const QString& /*text*/) {}
    virtual void AddIffEvent(int /*code*/, int /*slot*/, uint32_t /*colour*/) {}
    virtual void AddHeartBeat(const THeartBeatSample& /*sample*/) {}
    virtual void DrawHeartData() {}
    virtual QString AA2Land(int /*address*/) { return QString(); }
    virtual void repaintPPI(bool /*reproject*/, bool /*redraw*/) {}
};

class Decoder {
public:
    Decoder(Intake& intake, AircraftTable& planes);

    void Decode();

    // ---- options and state read by the decoder ----
    bool ServerSocketRAWActive = false;
    bool LocalRawOnly = false;
    bool GroundRADAR1 = false;       // "Ground RADAR" view is shown
    bool filter1 = false;            // "Filter" checked
    int FilterAddress = -1;
    bool DecodedListing = true;
    int HighlightCount = 0;
    int HighlightPlane = -1;
    bool IffFormVisible = false;
    bool HeartBeatFormVisible = false;
    int PaintTicks = 0;

    // ---- counters ----
    int HeartBeatSeen = 0;
    int IffCount[81] = {};

    // Texts of the decoder status labels.
    QString Label6Text;
    QString Label3Text;

    Intake& In;
    AircraftTable& Planes;
    DecodeEvents* Events = nullptr;
    RunLogs* Logs = nullptr;
    ViewState* View = nullptr;
    TPortMap* PortMap = nullptr;

    // ---- work state of the frame being decoded ----
    TRawFrame Frame{};
    int DF = 0;
    int LowBits = 0;
    int Address = 0;
    int Slot = -1;
    uint32_t Crc = 0;
    uint32_t ParityField = 0;
    int InterrogatorCode = 0;
    int MsgType = 0;
    EsWork Es;

    QString DecodedText;

    // ---- text of the frame being decoded ----
    // Whether the decoded text is wanted for this frame (listing or filter
    // window); when false no text is built at all.
    bool WantText() const;
    // Appends to the decoded text (nothing when it is not wanted).
    void AddText(const QString& text);
    // Appends to the frame's run-log line (nothing when the log is off).
    void LogText(const QString& text);
    // The extended squitter's message name replaces the reply's DF name in
    // this frame's decoded text and run-log line.
    void SetMessageName(const char* name16);

    // ---- extended squitter and positions ----
    void DecodeExtendedSquitter(int kind);
    void Airplot();

    DecodeEvents& events() { return Events ? *Events : nullEvents_; }
    RunLogs& logs() { return Logs ? *Logs : nullLogs_; }

private:
    DecodeEvents nullEvents_;
    RunLogs nullLogs_;
};
