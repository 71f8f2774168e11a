#pragma once
// Reply checking, dispatch and decoding: drains the frame ring into the
// aircraft table once per tick.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <algorithm>
#include <functional>
#include <iterator>
#include <tuple>

#include "intake/aircraft_table.h"
#include "intake/country_lookup.h"
#include "intake/extended_squitter.h"
#include "intake/field_decoders.h"
#include "intake/heartbeat_sample.h"
#include "intake/intake.h"
#include "intake/paint_counters.h"
#include "intake/receiver.h"
#include "intake/run_logs.h"
#include "intake/track_projection.h"
#include "platform/datetime_cache.h"
#include "platform/info_sink.h"
#include "platform/listener_list.h"
#include "intake/layer.h"

namespace korvantis::intake {

class AirportGrid;

// What the decoder tells the rest of the program, in families: a listener
// implements the family it takes part in and joins its list, so the events
// of every frame call nobody else.  A call names its event once, by the
// method, which fixes the family.  Tests record them all (DecodeEvents).

// The lines for the decoded-data and the RAW-data servers.
class ServerEvents {
public:
    virtual ~ServerEvents() = default;
    virtual void ServerSendMsg(int slot, int type) = 0;
    virtual void ServerSendId(int slot) = 0;
    virtual void RawServerSendToAll(const QByteArray& line) = 0;
};

// The decoded text of a frame of the aircraft the filter window follows.
class FilterEvents {
public:
    virtual ~FilterEvents() = default;
    virtual void ShowFiltered(int slot, const QString& text, const RawFrame& frame) = 0;
};

// An all-call reply with its interrogator code.
class IffEvents {
public:
    virtual ~IffEvents() = default;
    virtual void AddIffEvent(int code, int slot, uint32_t colour) = 0;
};

// The decoder box's status frames.
class HeartBeatEvents {
public:
    virtual ~HeartBeatEvents() = default;
    virtual void AddHeartBeat(const HeartBeatSample& sample) = 0;
    virtual void DrawHeartBeatChart() = 0;
};

// A repaint of the map the decoding finds due.
class MapEvents {
public:
    virtual ~MapEvents() = default;
    virtual void RepaintMap(bool reproject, bool redraw) = 0;
};

// Every family, each event doing nothing unless overridden: a recorder of
// them all.
class DecodeEvents : public ServerEvents, public FilterEvents, public IffEvents, public HeartBeatEvents,
                     public MapEvents {
public:
    void ServerSendMsg(int /*slot*/, int /*type*/) override {}
    void ServerSendId(int /*slot*/) override {}
    void RawServerSendToAll(const QByteArray& /*line*/) override {}
    void ShowFiltered(int /*slot*/, const QString& /*text*/, const RawFrame& /*frame*/) override {}
    void AddIffEvent(int /*code*/, int /*slot*/, uint32_t /*colour*/) override {}
    void AddHeartBeat(const HeartBeatSample& /*sample*/) override {}
    void DrawHeartBeatChart() override {}
    void RepaintMap(bool /*reproject*/, bool /*redraw*/) override {}
};

// The decoder's listeners, one list a family.
class DecodeListeners {
public:
    template <class Family>
    void Add(Family& listener)
    {
        std::get<ListenerList<Family>>(lists_).Add(listener);
    }
    template <class Family>
    void Remove(Family& listener)
    {
        std::get<ListenerList<Family>>(lists_).Remove(listener);
    }
    void AddForAll(DecodeEvents& listener)
    {
        std::apply([&listener](auto&... list) { (list.Add(listener), ...); }, lists_);
    }
    // Calls the event on every listener of its family.
    template <class Family, class... Params, class... Args>
    void Tell(void (Family::*event)(Params...), const Args&... args) const
    {
        std::get<ListenerList<Family>>(lists_).Tell(event, args...);
    }

private:
    std::tuple<ListenerList<ServerEvents>, ListenerList<FilterEvents>, ListenerList<IffEvents>,
               ListenerList<HeartBeatEvents>, ListenerList<MapEvents>>
        lists_;
};

// Interrogator codes 0..80 (II 0..15, SI 0..63 as 16..79, and 80).
constexpr int kIffCodes = 81;

// All-call replies counted by interrogator code.  A code counts as heard
// (and the reply's parity as good) from its fourth reply on.  The decoder
// counts; the interrogator menu ranks them and the close writes them out.
struct InterrogatorCounts {
    int Count[kIffCodes] = {};
    void Clear() { std::fill(std::begin(Count), std::end(Count), 0); }
};

// What the filter window follows, owned by the feature of that window: the
// decoded text is built for the aircraft with this address while "Filter"
// is checked.
struct FrameFilterOptions {
    bool On = false;
    int Address = -1;
};

// Whether the decoder status window is shown, owned by the feature of that
// window: a status frame then draws its chart and logs its voltages.
struct StatusWindowOptions {
    bool Shown = false;
};

// Forwarding of every frame to the RAW-data clients, owned by the network
// links: while the RAW-data server runs, and with LocalOnly only the frames
// of the decoder port.
struct RawForwardOptions {
    bool ServerActive = false;
    bool LocalOnly = false;
};

class Decoder {
public:
    // groundRadarShown: the map's "Ground RADAR" layer switch, read here
    // (an aircraft keeps the interrogator code of its last all-call reply
    // only while the layer is shown); countries: the country of an address
    // in the decoded-data list and the main log.  paint: the map's paint
    // counters (the decoder asks for a repaint when one is due and lists only
    // the highlighted aircraft).  interrogators: the counts it adds to.
    // info: where the compression of a track is noted.  projection: puts
    // each new track point on the map.
    Decoder(Intake& intake, AircraftTable& planes, const bool& groundRadarShown, const CountryLookup& countries,
            PaintCounters& paint, InterrogatorCounts& interrogators, InfoSink& info, TrackProjection& projection);
    // With its logs, the receiver's place and the airports of the
    // single-frame options.
    Decoder(Intake& intake, AircraftTable& planes, const bool& groundRadarShown, const CountryLookup& countries,
            PaintCounters& paint, InterrogatorCounts& interrogators, InfoSink& info, TrackProjection& projection,
            RunLogs& logs, ReceiverLocation& receiver, AirportGrid& airports)
        : Decoder(intake, planes, groundRadarShown, countries, paint, interrogators, info, projection)
    {
        Logs = &logs;
        Receiver = &receiver;
        Airports = &airports;
    }

    // Takes and decodes every frame in the ring.
    void Decode();
    // The "Ground RADAR" layer as the decoder sees it.
    bool GroundRadarShown() const { return groundRadarShown_; }

    // ---- options of the windows and links it feeds ----
    // Each is read, never written, from here on; without one the option is
    // off.
    void FollowFilter(const FrameFilterOptions& filter) { filter_ = &filter; }
    void FollowStatusWindow(const StatusWindowOptions& status) { status_ = &status; }
    void FollowRawForwarding(const RawForwardOptions& raw) { raw_ = &raw; }
    const FrameFilterOptions& Filter() const { return *filter_; }
    const StatusWindowOptions& StatusWindow() const { return *status_; }
    const RawForwardOptions& RawForwarding() const { return *raw_; }

    // ---- counters ----
    // Frames failing a check: the intake's own counter.
    int BadFrameCount() const { return In.Counters().BadFrameCount; }
    // The status step's fading of the heartbeat mark (never below 1).
    void FadeHeartBeatMark()
    {
        if (HeartBeatSeen > 1) --HeartBeatSeen;
    }
    // Status frames seen, up to 3 (the main loop's status check reads it).
    int HeartBeatSeen = 0;

    // ---- collaborators ----
    // Adds a listener of one family of events; it must outlive the
    // decoder's use.
    void AddListener(ServerEvents& listener) { listeners_.Add(listener); }
    void AddListener(FilterEvents& listener) { listeners_.Add(listener); }
    void AddListener(IffEvents& listener) { listeners_.Add(listener); }
    void AddListener(HeartBeatEvents& listener) { listeners_.Add(listener); }
    void AddListener(MapEvents& listener) { listeners_.Add(listener); }
    // Adds a listener of every event (a recorder of them all).
    void AddListener(DecodeEvents& listener) { listeners_.AddForAll(listener); }
    // A listener that goes away before the decoder takes itself off.
    void RemoveListener(ServerEvents& listener) { listeners_.Remove(listener); }
    RunLogs* Logs = nullptr;
    // The receiver's place and the single-frame options; without one the
    // reference is 0 N 0 E and both options are off.
    ReceiverLocation* Receiver = nullptr;
    AirportGrid* Airports = nullptr;

    // ---- one frame at a time (the pass does this for every frame; tests
    // use it to run single decoders) ----
    // Copies the frame into the work state and clears the rest of it; the
    // frame is the aircraft's in slot when one is given.
    void StartFrame(const RawFrame& frame, int slot = -1);
    // What the frame being decoded has given so far.
    const RawFrame& CurrentFrame() const { return Frame; }
    int CurrentSlot() const { return Slot; }
    const QString& CurrentText() const { return DecodedText; }
    // The decoded-data server's message type of the frame (0 none).
    int CurrentMessageType() const { return MsgType; }
    // Whether an identification character was invalid.
    bool CurrentIdentInvalid() const { return IdentInvalid; }

    // ---- checks ----
    // Check of the formats whose parity is overlaid with the address.
    int AddressParity(int df);
    // Check of DF11/17/18/19; the only place where aircraft are created.
    // dfName: the format's name in the decoded text.
    int CheckParity(const char* dfName);
    // Counts a DF11 interrogator code and says whether it is valid.
    bool CheckInterrogator(int code);
    // The failures of CheckParity, apart from it: nearly every frame passes,
    // and the check then has no texts to make room for.
    [[gnu::noinline]] void LogCrcFail(int address);
    [[gnu::noinline]] void ShowTooManyPlanes();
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
    // marks the frame's identification invalid.
    char AisChar(int value);
    static char AisChar(int value, bool& invalid) { return intake::AisChar(value, invalid); }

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
    // The test for "wanted" stands here, where the compiler sees it: most
    // frames want no text, and their field decoders then call nothing.
    void EmitText(const char* text, int len = -1)
    {
        if (wantText_ || wantLog_) EmitWantedText(text, len);
    }
    // The extended squitter's message name replaces the reply's DF name in
    // this frame's decoded text (the check put address, DF name and country
    // there).  The run-log line of a reply carries no DF name (the check
    // logs address and country only), so the extended squitter logs its
    // message name itself in front of its texts; MessageName() gives the
    // name last set, or the DF name.  The name is kept by its address, not
    // copied: a literal, or the decoder's own text of an unnamed message.
    void SetMessageName(const char* name16);
    const char* MessageName() const { return messageName_ ? messageName_ : DfName; }

    // ---- extended squitter and positions ----
    void DecodeExtendedSquitter(int kind);
    // Decodes the position half of the frame being decoded for its aircraft
    // (cpr.cpp): kind 1 (airborne) or 2 (surface), F 0 even / 1 odd, rc the
    // containment radius in metres (0 none).  Answers whether a position was
    // accepted.  When text is given it receives "*" or
    // "B:lat  L:lon[ Rc<..m]".
    bool DecodePosition(int kind, int f, int lat17, int lon17, double rc, QString* text);
    void RepaintMapIfDue();

    using Listeners = DecodeListeners;
    const Listeners& listeners() const { return listeners_; }
    RunLogs& logs() { return Logs ? *Logs : nullLogs_; }

private:
    Intake& In;
    AircraftTable& Planes;
    const bool& groundRadarShown_;
    const CountryLookup& countries_;
    Listeners listeners_;
    InfoSink& info_;
    TrackProjection& projection_;
    PaintCounters& paint_;
    InterrogatorCounts& interrogators_;
    const FrameFilterOptions* filter_;
    const StatusWindowOptions* status_;
    const RawForwardOptions* raw_;

    // ---- work state of the frame being decoded ----
    RawFrame Frame{};
    int DF = 0;
    int LowBits = 0;
    int Address = 0;
    char AddressText[7] = {};        // 6 upper-case hex digits, while a text is built
    int Slot = -1;
    uint32_t Crc = 0;
    uint32_t ParityField = 0;
    int InterrogatorCode = 0;
    int MsgType = 0;
    const char* DfName = "";         // 16 characters; "" for the formats without one
    EsWork Es;
    bool IdentInvalid = false;       // set by AisChar
    QString DecodedText;

    // Sends the frame as a RAW line to the RAW-data clients.
    void RawForwardFrame();
    // The decoder's status frame.
    void HeartBeatFrame();
    // Halves the aircraft's full track, keeping points 0, 2, 4, ...
    void CompressTrack(int slot);
    void DecodeOne();
    void LogFrameStart();
    // The address of the checked frame, and its text when one is built.
    // Once the aircraft is known, the decoded text is built only when
    // something takes it: the filter window following this address, or the
    // decoded-data list, which while an aircraft is highlighted lists only
    // that one.
    void AppendCheckText(int address, int slot)
    {
        Address = address;
        if (wantText_)
            wantText_ = (filter_->On && address == filter_->Address) ||
                        (listTakesText_ && (paint_.HighlightCount < 1 || slot == paint_.HighlightPlane));
        if (wantLog_ || wantText_) WriteCheckText(address);
    }
    void WriteCheckText(int address);
    // Characters a decoded text is made with room for: the longest lines.
    static constexpr int kDecodedTextRoom = 160;
    void EmitWantedText(const char* text, int len);
    void RunGroup(int group);
    bool DispatchGroup(int group);

    // The extended squitter's message kinds (extended_squitter.cpp), each
    // from the frame's 56 message bits (me, the first in the top bit of
    // the low 56) into aircraft a, its texts appended to esText_ when
    // wantText.
    void DecodeEsIdentification(AircraftRecord& a, uint64_t me, bool wantText);
    void DecodeEsAltitude(AircraftRecord& a, uint64_t me, bool wantText);
    void DecodeEsAirbornePosition(AircraftRecord& a, uint64_t me, bool wantText);
    void DecodeEsSurfacePosition(AircraftRecord& a, uint64_t me, bool wantText);
    void DecodeEsVelocity(AircraftRecord& a, uint64_t me, int st, bool wantText);
    // The position fields of either position message; answers whether a
    // position was accepted.
    bool DecodeEsPositionFields(int cprKind, uint64_t me, bool wantText);

    bool wantText_ = false;
    bool listTakesText_ = false;     // the decoded-data list is shown and listing
    bool wantLog_ = false;
    bool endPass_ = false;           // a status frame ended the pass
    int nameOffset_ = -1;            // where the DF name stands in the decoded text
    int nameLength_ = 0;
    const char* messageName_ = nullptr;   // none set for this frame
    char unnamedName_[17] = {};      // "??<tc>-<st>" of a message without a name
    int lastURef_ = -1, lastUSignal_ = -1;   // none reported yet
    char rawLine_[32] = {};
    QString acMarker_;               // coding marker of the last altitude
    QString esText_;                 // the extended squitter's texts of the frame
    QString esPositionText_;         // and that of its position
    // The reception time of the main log's frame lines, with its milliseconds.
    DateTimeTextCache logTime_{u"hh:nn:ss (zzz)"};
    RunLogs nullLogs_;
};

// Error-log texts of the five guarded dispatch groups (1..5).
extern const char* const kDecodeGroupText[6];

}  // namespace korvantis::intake
