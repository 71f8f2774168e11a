#pragma once
// Reply checking, dispatch and decoding: drains the frame ring into the
// aircraft table once per tick.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>

#include "intake/aircraft_table.h"
#include "intake/extended_squitter.h"
#include "intake/field_decoders.h"
#include "intake/heartbeat_sample.h"
#include "intake/intake.h"
#include "intake/receiver.h"
#include "intake/run_logs.h"
#include "platform/datetime_cache.h"

class AirportGrid;

// Calls out of the decoder into the rest of the program; the defaults do
// nothing.  Tests record them.
class DecodeEvents {
public:
    virtual ~DecodeEvents() = default;
    virtual void ServerSendMsg(int /*slot*/, int /*type*/) {}
    virtual void ServerSendId(int /*slot*/) {}
    virtual void RawServerSendToAll(const QByteArray& /*line*/) {}
    virtual void ShowFiltered(int /*slot*/, const QString& /*text*/) {}
    virtual void AddIffEvent(int /*code*/, int /*slot*/, uint32_t /*colour*/) {}
    virtual void AddHeartBeat(const HeartBeatSample& /*sample*/) {}
    virtual void DrawHeartBeatChart() {}
    virtual QString CountryOfAddress(int /*address*/) { return QString(); }
    virtual void RepaintMap(bool /*reproject*/, bool /*redraw*/) {}
};

// Interrogator codes 0..80 (II 0..15, SI 0..63 as 16..79, and 80).
constexpr int kIffCodes = 81;

class Decoder {
public:
    // groundRadarShown: the map's "Ground RADAR" layer switch, read here
    // (an aircraft keeps the interrogator code of its last all-call reply
    // only while the layer is shown); info: where the compression of a
    // track is noted.
    Decoder(Intake& intake, AircraftTable& planes, const bool& groundRadarShown, InfoSink& info);

    // Takes and decodes every frame in the ring.
    void Decode();
    // The "Ground RADAR" layer as the decoder sees it.
    bool GroundRadarShown() const { return groundRadarShown_; }

    // ---- options and state read by the decoder ----
    bool RawServerActive = false;
    bool LocalRawOnly = false;
    bool FilterOn = false;            // "Filter" checked
    int FilterAddress = -1;          // the filter window's address
    int HighlightCount = 0;
    int HighlightPlane = -1;
    bool IffFormVisible = false;
    bool StatusWindowShown = false;
    int PaintTicks = 0;

    // ---- counters ----
    // Frames failing a check: the intake's own counter.
    int& BadFrameCount() { return In.BadFrameCount; }
    int HeartBeatSeen = 0;
    int IffCount[kIffCodes] = {};


    Intake& In;
    AircraftTable& Planes;
    InfoSink& InfoOut;
    DecodeEvents* Events = nullptr;
    RunLogs* Logs = nullptr;
    // The receiver's place and the single-frame options; without one the
    // reference is 0 N 0 E and both options are off.
    ReceiverLocation* Receiver = nullptr;
    // Puts a new track point on the map (X, Y, Visible); set by whoever owns
    // the map.  Unset, the point keeps X and Y as they were.
    std::function<void(GeoPoint& point)> ProjectPoint;
    AirportGrid* Airports = nullptr;

    // ---- work state of the frame being decoded ----
    RawFrame Frame{};
    int DF = 0;
    int LowBits = 0;
    int Address = 0;
    char AddressText[7] = {};        // 6 upper-case hex digits
    int Slot = -1;
    uint32_t Crc = 0;
    uint32_t ParityField = 0;
    int InterrogatorCode = 0;
    int MsgType = 0;
    const char* DfName = "";         // 16 characters; "" for the formats without one
    EsWork Es;
    bool IdentInvalid = false;       // set by AisChar

    QString DecodedText;

    // Copies the frame into the work state and clears the rest of it, as the
    // pass does for every frame (tests use it to run single decoders).
    void StartFrame(const RawFrame& frame);

    // ---- checks ----
    // Check of the formats whose parity is overlaid with the address.
    int AddressParity(int df);
    // Check of DF11/17/18/19; the only place where aircraft are created.
    int CheckParity();
    // Counts a DF11 interrogator code and says whether it is valid.
    bool CheckInterrogator(int code);
    // Sends the frame as a RAW line to the RAW-data clients.
    void RawForwardFrame();
    uint32_t ModeSCrc() const;

    // ---- field decoders (field_decoders.cpp) ----
    void DecodeCA();
    void DecodeFS();
    void DecodeDR();
    void DecodeUM();
    void DecodeRI();
    void DecodeVS();
    void DecodeCC();
    void DecodeAC();
    void DecodeID();
    void DecodeMB();
    void DecodeMV();
    // One 6-bit identification character; an invalid value gives '?' and
    // sets IdentInvalid.
    char AisChar(int value);
    static char AisChar(int value, bool& invalid) { return ::AisChar(value, invalid); }

    // ---- text of the frame being decoded ----
    // Whether the decoded text is wanted for this frame (listing or filter
    // window); when false no text is built at all.
    bool WantText() const { return wantText_; }
    // Whether the run log takes this frame's line.
    bool WantLog() const { return wantLog_; }
    // Appends to the decoded text (nothing when it is not wanted).
    void AddText(const QString& text);
    void AddText(const char* text, int len = -1);
    // Appends to the frame's run-log line (nothing when the log is off).
    void LogText(const QString& text);
    void LogText(const char* text, int len = -1);
    // Both: the field decoders' texts go to the decoded text and the log.
    void EmitText(const char* text, int len = -1);
    // The extended squitter's message name replaces the reply's DF name in
    // this frame's decoded text (the check put address, DF name and country
    // there).  The run-log line of a reply carries no DF name (the check
    // logs address and country only), so the extended squitter logs its
    // message name itself in front of its texts; MessageName() gives the
    // name last set, or the DF name.
    void SetMessageName(const char* name16);
    const char* MessageName() const { return messageName_[0] ? messageName_ : DfName; }

    // ---- decoder status frame ----
    void HeartBeatFrame();

    // ---- extended squitter and positions ----
    void DecodeExtendedSquitter(int kind);
    void RepaintMapIfDue();

    DecodeEvents& events() { return Events ? *Events : nullEvents_; }
    RunLogs& logs() { return Logs ? *Logs : nullLogs_; }

private:
    const bool& groundRadarShown_;
    void DecodeOne();
    void LogFrameStart();
    void AppendCheckText(int address);
    void RunGroup(int group);
    bool DispatchGroup(int group);

    bool wantText_ = false;
    bool wantLog_ = false;
    bool endPass_ = false;           // a status frame ended the pass
    int nameOffset_ = -1;            // where the DF name stands in the decoded text
    int nameLength_ = 0;
    char messageName_[24] = {};
    int lastURef_ = -1, lastUSignal_ = -1;   // none reported yet
    char rawLine_[32] = {};
    QString acMarker_;               // coding marker of the last altitude
    // The reception time of the main log's frame lines, with its milliseconds.
    DateTimeTextCache logTime_{u"hh:nn:ss (zzz)"};
    DecodeEvents nullEvents_;
    RunLogs nullLogs_;
};

// Error-log texts of the five guarded dispatch groups (1..5).
extern const char* const kDecodeGroupText[6];
