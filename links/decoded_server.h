#pragma once
// The decoded-data server (port 30003): one comma-separated line to every
// client whenever the decoding learns something about an aircraft.
//
//   AIR,0,0,<slot>,<ICAO>,<slot>,<date>,<time>,<date>,<time>
//   ID,0,0,<slot>,<ICAO>,<slot>,<date>,<time>,<date>,<time>,<callsign>
//   MSG,<type>,0,<slot>,<ICAO>,<slot>,<date>,<time>,<date>,<time>,
//       <callsign>,<alt>,<speed>,<track>,<lat>,<lon>,<vrate>,<squawk>,0,0,0,0
//
// Every line goes out followed by CR LF; a new client first gets the
// welcome text.
#include <QString>
#include <cstdint>
#include <string_view>
#include <vector>

#include "intake/aircraft.h"
#include "intake/text_helpers.h"
#include "links/line_server.h"
#include "platform/datetime_cache.h"
#include "platform/info_sink.h"
#include "platform/tdatetime.h"
#include "links/layer.h"

namespace korvantis::intake {
class AircraftTable;
}  // namespace korvantis::intake

namespace korvantis::links {

// Longest line sent (the longest MSG line is far shorter); a longer one is
// cut to it.
constexpr int kServerLineMax = 255;
// Room a line is written in before it is cut: more than the longest text
// of all its fields together (a MSG line: the head of at most 155 -- three
// numbers of at most 20 characters, the address, two times of at most 39 --
// a callsign of 8, four numbers of at most 20, two coordinates of at most
// 64, a squawk of 4, the commas and the closing zeros), with room to spare
// for the 16 bytes a kept field is copied in.
constexpr int kServerLineRoom = 512;
// Room for "<slot>,<address>,<slot>" of a line: two numbers of at most 20
// characters, the address and the commas.
constexpr int kSlotPartRoom = 48;

// Room for fields 13 and 14 of a MSG line, "<speed>,<track>": two numbers
// of at most 20 characters and the comma.
constexpr int kSpeedTrackRoom = 48;
// Room for field 12, the altitude: a number of at most 11 characters, and
// room to be read 16 characters at a time.
constexpr int kAltitudeRoom = 16;

// "yyyy/mm/dd,hh:nn:ss.zzz" of a time; writes 23 characters to out and
// answers their number.
int ServerDateTime(TDateTime t, char* out);
QString ServerDateTime(TDateTime t);
// The same text twice with a comma between: fields 7 to 10 of a line whose
// two times are alike.
int ServerDateTimeTwice(TDateTime t, char* out);

// The date and time texts of the lines, made again only when the whole
// millisecond changes.  Both times of a line are read one after the other
// and, within a pass over a batch, are the same time: fields 7 to 10 are
// then one text.
class ServerDateTimeText {
public:
    // The text of one time; it stays valid until the next call.
    std::string_view Text(TDateTime t) { return one_.Text(t); }
    // The text of fields 7 to 10 for two times alike.
    std::string_view Twice(TDateTime t) { return twice_.Text(t); }

private:
    FixedDateTimeText<32, ServerDateTime> one_;
    FixedDateTimeText<2 * 32 + 1, ServerDateTimeTwice> twice_;
};

// Fields 13 and 14 of the MSG lines of one aircraft, made again only when
// the speed, the heading or the track range changes: an aircraft holding
// its course sends the same velocity over and over, and the track is the
// dearest field of its line.
class SpeedTrackText {
public:
    // The same text as the line would have without it; it stays valid until
    // the next call.
    std::string_view Text(double speed, double heading, bool heading180);

private:
    uint64_t speed_ = 0, heading_ = 0;   // the bits of the values it was made from
    bool heading180_ = false;
    uint8_t length_ = 0;                 // 0: not made yet (the text has its comma)
    char text_[kSpeedTrackRoom];
};

// Field 12 of the MSG lines of one aircraft, made again only when the
// altitude changes: the surveillance replies and the positions of an
// aircraft repeat it from frame to frame.
class AltitudeFieldText {
public:
    // The same text as the line would have without it; it stays valid until
    // the next call.
    std::string_view Text(int32_t feet);

private:
    int32_t feet_ = 0;
    uint8_t length_ = 0;                 // 0: not made yet
    char text_[kAltitudeRoom];
};

// The three lines of one aircraft in slot `slot`, without CR LF; each
// answers the line's length.  t1 gives fields 7/8, t2 fields 9/10.
// heading180 selects the track range -179..180 instead of 0..359.  With
// times, the date and time fields come from it; with speedTrack, fields 13
// and 14; with altitude, field 12.
int BuildAirLine(char* out, int slot, const AircraftRecord& a, TDateTime t1, TDateTime t2,
                 ServerDateTimeText* times = nullptr);
int BuildIdLine(char* out, int slot, const AircraftRecord& a, TDateTime t1, TDateTime t2,
                ServerDateTimeText* times = nullptr);
int BuildMsgLine(char* out, int slot, int type, const AircraftRecord& a, TDateTime t1, TDateTime t2,
                 bool heading180, ServerDateTimeText* times = nullptr, SpeedTrackText* speedTrack = nullptr,
                 AltitudeFieldText* altitude = nullptr);

class DecodedServer : public LineServer {
    Q_OBJECT
public:
    static constexpr quint16 kDefaultPort = 30003;

    // texts: the track range of the MSG lines.
    DecodedServer(const AircraftTable& planes, const TextOptions& texts, InfoSink& info, QObject* parent = nullptr);

    // Build the line of the aircraft in the slot and send it to all
    // clients.  While the server is inactive, or for a slot outside the
    // table, nothing is built or sent.
    void ServerSendAir(int slot);
    void ServerSendId(int slot);
    void ServerSendMsg(int slot, int type);
    // Appends CR LF and sends to every client; nothing while inactive.
    void ServerSendToAll(const QString& line) { SendToAll(line); }

private:
    const AircraftRecord* PlaneOf(int slot) const;   // nullptr outside the table
    // Builds one line for the slot's aircraft and sends it to every client
    // (nothing is built while the server is off or has no clients).
    template <typename Build>
    void SendLine(int slot, Build build);
    // What is kept of a slot's lines: "<slot>,<address>,<slot>", made again
    // only when another aircraft has the slot, and fields 13 and 14 (made
    // from the record's values alone, they hold for whichever aircraft the
    // slot has).
    struct SlotTexts {
        int Address = 0;
        uint8_t Length = 0;   // 0: not made yet
        char Part[kSlotPartRoom];
        SpeedTrackText SpeedTrack;
        AltitudeFieldText Altitude;
        std::string_view SlotPart() const { return std::string_view(Part, Length); }
    };
    SlotTexts& KeptTexts(int slot, const AircraftRecord& a);
    // Makes the slot part: rare, so apart from the look-up above.
    [[gnu::noinline]] void MakeSlotPart(int slot, const AircraftRecord& a);
    std::vector<SlotTexts> slotTexts_;
    const AircraftTable& planes_;
    const TextOptions& texts_;
    ServerDateTimeText times_;
};

}  // namespace korvantis::links
