// Reply checking and dispatch.  One pass over the frame ring per tick: every
// frame is logged, forwarded to the RAW-data clients, checked with the Mode S
// parity, attributed to its aircraft and decoded field by field.  The work
// state is reused from frame to frame; while neither the decoded-data list
// (or the filter window) nor the run log wants text, none is built.
#include "intake/decoder.h"

#include <algorithm>
#include <cstring>
#include <exception>

#include "intake/modes_crc.h"
#include "intake/text_helpers.h"
#include "platform/rounding.h"

namespace korvantis::intake {

const char* const kDecodeGroupText[6] = {"",
                                         "Decode DF0..DF4",
                                         "Decode DF5..DF11",
                                         "Decode DF16..DF17",
                                         "Decode DF18..DF20",
                                         "Decode DF16..DF24"};

namespace {
const char kTooManyPlanes[] = "###### to many planes ";
const char kUnknownText[] = "CRC-fail or unknown    ";

void Hex6(char* out, uint32_t v)
{
    for (int i = 5; i >= 0; --i) {
        out[i] = kHexDigits[v & 15];
        v >>= 4;
    }
    out[6] = 0;
}

// The dispatch group of a downlink format; 0 for the formats without one.
int GroupOf(int df)
{
    switch (df) {
    case 0: case 4: return 1;
    case 5: case 11: return 2;
    case 16: case 17: return 3;
    case 18: case 19: case 20: return 4;
    case 21: case 23: case 24: return 5;
    default: return 0;
    }
}

const char* DfNameOf(int df)
{
    switch (df) {
    case 0: return "Short-air-sourv.";
    case 4: return "Sourv.-alt-reply";
    case 5: return "Sourv-ident-repl";
    case 11: return "All-call-reply  ";
    case 16: return "Long-air-sourv. ";
    case 17: return "Extended-squitt.";
    case 18: return "Extended-squitt.";
    case 19: return "Mil-ext.-squitt.";
    case 20: return "ComB-alt-reply  ";
    case 21: return "ComB-ident-reply";
    case 24: return "ComD-ELM        ";
    default: return "";
    }
}
} // namespace

namespace {
// The options of a window or link that nobody has handed in: off.
const FrameFilterOptions kNoFilter;
const StatusWindowOptions kNoStatusWindow;
const RawForwardOptions kNoRawForwarding;
} // namespace

Decoder::Decoder(Intake& intake, AircraftTable& planes, const bool& groundRadarShown, const CountryLookup& countries,
                 PaintCounters& paint, InterrogatorCounts& interrogators, InfoSink& info,
                 TrackProjection& projection)
    : In(intake),
      Planes(planes),
      groundRadarShown_(groundRadarShown),
      countries_(countries),
      info_(info),
      projection_(projection),
      paint_(paint),
      interrogators_(interrogators),
      filter_(&kNoFilter),
      status_(&kNoStatusWindow),
      raw_(&kNoRawForwarding)
{
    DecodedText.reserve(256);
}

void Decoder::StartFrame(const RawFrame& frame, int slot)
{
    Frame = frame;
    DF = Frame.Data[0] >> 3;
    if (DF > 24) DF = 24;
    LowBits = Frame.Data[0] & 7;
    Address = 0;
    AddressText[0] = 0;
    Slot = slot;
    Crc = 0;
    ParityField = 0;
    InterrogatorCode = 0;
    MsgType = 0;
    DfName = "";
    IdentInvalid = false;
    Es.Clear();
    // A text the list shares is let go, not copied to be emptied.
    if (!DecodedText.isEmpty()) {
        if (DecodedText.isDetached()) DecodedText.truncate(0);
        else DecodedText = QString();
    }
    nameOffset_ = -1;
    nameLength_ = 0;
    messageName_ = nullptr;
    wantLog_ = logs().LogOpen();
    const ListingState& shown = In.Listing();
    listTakesText_ = shown.DecodedListing && shown.DecodedListVisible && !shown.FullScreen;
    wantText_ = filter_->On || listTakesText_;
}

void Decoder::Decode()
{
    // One clock reading for the whole pass.
    const BatchTime batch;
    const AircraftTable::Pass pass(Planes);
    endPass_ = false;
    // A pass with more frames than aircraft touches most records, which
    // have mostly left the cache since the last tick: they are asked for
    // together rather than one miss after the other.
    FrameRing& ring = In.Ring();
    if (ring.Count() > Planes.MaxPlaneIndex + 1 && Planes.MaxPlaneIndex < 4096) Planes.PrefetchRecords();
    while (const RawFrame* frame = ring.Take()) {
        StartFrame(*frame);
        DecodeOne();
        if (endPass_) return;
    }
}

void Decoder::DecodeOne()
{
    if (wantLog_) LogFrameStart();
    // Every frame, good or bad, before any check.
    if (raw_->ServerActive && (Frame.Source == 0 || !raw_->LocalOnly)) RawForwardFrame();

    const int group = GroupOf(DF);
    if (group != 0) RunGroup(group);
    if (endPass_) return;   // a status frame ended the pass; its log line is complete

    if (MsgType != 0) listeners_.Tell(&ServerEvents::ServerSendMsg, Slot, MsgType);
    if (Slot >= 0 && Slot <= Planes.MaxPlaneIndex && filter_->On && Planes[Slot].Icao24 == filter_->Address)
        listeners_.Tell(&FilterEvents::ShowFiltered, Slot, DecodedText, Frame);
    if (!DecodedText.isEmpty() && !In.Listing().FullScreen && In.Listing().DecodedListing &&
        (paint_.HighlightCount < 1 || Slot == paint_.HighlightPlane))
        logs().ShowDecoded(DecodedText);
    if (wantLog_) logs().WriteLogLine(QString());
}

void Decoder::LogFrameStart()
{
    char line[40];
    line[0] = '*';
    for (int b = 0; b < 14; ++b) {
        line[1 + 2 * b] = kHexDigits[Frame.Data[b] >> 4];
        line[2 + 2 * b] = kHexDigits[Frame.Data[b] & 15];
    }
    logs().WriteLog(QString::fromLatin1(line, 29));
    QString t = QStringLiteral("; ") + logTime_.Text(Frame.Time) + QStringLiteral(" DF") +
                QString::number(DF) + QLatin1Char(':');
    if (DF < 10) t += QLatin1Char(' ');
    logs().WriteLog(t);
}

// Inlined where DecodeOne calls it: its own call would cost more than the
// dispatch it guards.
[[gnu::always_inline]] inline void Decoder::RunGroup(int group)
{
    try {
        DispatchGroup(group);
    } catch (...) {
        logs().WriteErrorLog(QString::fromLatin1(kDecodeGroupText[group]));
    }
}

bool Decoder::DispatchGroup(int /*group*/)
{
    // A check answering -1 clears the decoded text and skips the decoders.
    auto checked = [this](int slot) {
        Slot = slot;
        if (slot < 0) DecodedText.truncate(0);
        return slot >= 0;
    };
    switch (DF) {
    case 0:
        DfName = DfNameOf(0);
        if (checked(AddressParity(0))) {
            DecodeAC(); DecodeVS(); DecodeCC(); DecodeRI();
        }
        break;
    case 4:
        DfName = DfNameOf(4);
        if (checked(AddressParity(4))) {
            DecodeAC(); DecodeFS(); DecodeDR(); DecodeUM();
            MsgType = 5;
        }
        break;
    case 5:
        DfName = DfNameOf(5);
        if (checked(AddressParity(5))) {
            DecodeID(); DecodeFS(); DecodeDR(); DecodeUM();
            MsgType = 6;
        }
        break;
    case 11:
        DfName = DfNameOf(11);
        if (checked(CheckParity(DfName))) {
            DecodeCA();
            MsgType = 8;
        }
        break;
    case 16:
        DfName = DfNameOf(16);
        if (checked(AddressParity(16))) {
            DecodeAC(); DecodeVS(); DecodeRI(); DecodeMV();
        }
        break;
    case 17:
        DfName = DfNameOf(17);
        if (checked(CheckParity(DfName))) {
            DecodeExtendedSquitter(0);
            DecodeCA();
        }
        break;
    case 18: {
        DfName = DfNameOf(18);
        const int cf = LowBits;
        if (cf == 0 || cf == 2 || cf == 3 || cf == 6) {
            if (checked(CheckParity(DfName))) DecodeExtendedSquitter(cf == 2 ? 3 : cf == 3 ? 4 : 0);
        }
        break;
    }
    case 19:
        DfName = DfNameOf(19);
        if (LowBits == 0 && checked(CheckParity(DfName))) DecodeExtendedSquitter(0);
        break;
    case 20:
        DfName = DfNameOf(20);
        if (checked(AddressParity(20))) {
            DecodeAC(); DecodeFS(); DecodeDR(); DecodeUM(); DecodeMB();
            MsgType = 5;
        }
        break;
    case 21:
        DfName = DfNameOf(21);
        if (checked(AddressParity(21))) {
            DecodeID(); DecodeFS(); DecodeDR(); DecodeUM(); DecodeMB();
            MsgType = 6;
        }
        break;
    case 23:
        // The maker's decoder reports its state in DF23 frames on the decoder
        // port; from the network such a frame is not ours and is left alone.
        if (Frame.Source == 0) HeartBeatFrame();
        break;
    case 24:
        DfName = DfNameOf(24);
        checked(AddressParity(24));
        break;
    default:
        break;
    }
    return true;
}

uint32_t Decoder::ModeSCrc() const { return intake::ModeSCrc(Frame.Data, DF); }

static uint32_t ParityOf(const uint8_t* d, int df)
{
    const int p = df < 16 ? 4 : 11;
    return (static_cast<uint32_t>(d[p]) << 16) | (static_cast<uint32_t>(d[p + 1]) << 8) | d[p + 2];
}

void Decoder::WriteCheckText(int address)
{
    Hex6(AddressText, static_cast<uint32_t>(address));
    const QString country = countries_.CountryText(address);
    const QLatin1StringView addr(AddressText, 6);
    QString inter;
    if (InterrogatorCode != 0) inter = QStringLiteral("Inter:") + FormatInterrogator(InterrogatorCode) + QStringLiteral("  ");
    if (wantLog_) logs().WriteLog(addr + QStringLiteral("  ") + country + QStringLiteral("  ") + inter);
    if (wantText_) {
        // The text of the frame before went to the list, which shares it:
        // room for a whole line at once rather than growing it piece by
        // piece.
        if (DecodedText.capacity() < kDecodedTextRoom || !DecodedText.isDetached()) {
            DecodedText = QString();
            DecodedText.reserve(kDecodedTextRoom);
        }
        DecodedText += addr;
        DecodedText += QLatin1Char(' ');
        nameOffset_ = static_cast<int>(DecodedText.size());
        nameLength_ = static_cast<int>(std::strlen(DfName));
        DecodedText += QLatin1StringView(DfName, nameLength_);
        DecodedText += QLatin1Char(' ');
        DecodedText += country;
        DecodedText += QLatin1StringView("  ");
        DecodedText += inter;
    }
}

int Decoder::AddressParity(int df)
{
    Crc = intake::ModeSCrc(Frame.Data, df);
    ParityField = ParityOf(Frame.Data, df);
    const int address = static_cast<int>(Crc ^ ParityField);
    const int slot = Planes.FindAircraft(address);
    if (slot < 0 || slot >= Planes.Capacity()) {
        In.CountBadFrame();
        if (wantLog_) LogText(kUnknownText);
        return -1;
    }
    AppendCheckText(address, slot);
    return slot;
}

int Decoder::CheckParity(const char* dfName)
{
    DfName = dfName;
    const uint8_t* d = Frame.Data;
    const int address = (d[1] << 16) | (d[2] << 8) | d[3];
    const int found = Planes.FindAircraft(address);
    Slot = (found >= 0 && found < Planes.Capacity() && found <= Planes.MaxPlaneIndex) ? found : -1;
    Crc = ModeSCrc();
    ParityField = ParityOf(d, DF);
    if (DF == 11) {
        const int code = static_cast<int>(Crc ^ ParityField);
        if (CheckInterrogator(code)) {
            if (Slot >= 0 && groundRadarShown_) Planes[Slot].IffCode = code;
            InterrogatorCode = code;
            Crc |= 0xFF;
            ParityField |= 0xFF;
        } else {
            InterrogatorCode = 0;
        }
    }
    if (Crc != ParityField) {
        if (wantLog_) LogCrcFail(address);
        In.CountBadFrame();
        Slot = -1;
        return -1;
    }
    if (Slot < 0) {
        const int slot = Planes.NewAircraft(address);
        if (slot < 0 || slot >= Planes.Capacity()) {
            ShowTooManyPlanes();
            return -1;
        }
        Slot = slot;
    }
    AppendCheckText(address, Slot);
    return Slot;
}

void Decoder::LogCrcFail(int address)
{
    char a[7], c[7], p[7];
    Hex6(a, static_cast<uint32_t>(address));
    Hex6(c, Crc);
    Hex6(p, ParityField);
    logs().WriteLog(QLatin1Char('?') + QLatin1StringView(a, 6) + QStringLiteral("  ") + countries_.CountryText(address));
    logs().WriteLog(QStringLiteral("  ### CRC fail:") + QLatin1StringView(c, 6) + QStringLiteral(" <> ") +
                    QLatin1StringView(p, 6));
}

void Decoder::ShowTooManyPlanes()
{
    const QString t = QString::fromLatin1(kTooManyPlanes);
    logs().ShowDecoded(t);
    logs().WriteLogLine(t);
}

bool Decoder::CheckInterrogator(int code)
{
    if (code < 0 || code > 80) {
        logs().WriteErrorLog(QStringLiteral("interogatorID : ") + QString::number(code));
        return false;
    }
    int& count = interrogators_.Count[code];
    if (count < 1000000000) ++count;
    const bool valid = count > 3;
    if (valid && Slot >= 0 && Slot <= Planes.MaxPlaneIndex)
        listeners_.Tell(&IffEvents::AddIffEvent, code, Slot, Planes[Slot].Colour);
    return valid;
}

void Decoder::RawForwardFrame()
{
    const int bytes = DF > 15 ? 14 : 7;
    int n = 0;
    rawLine_[n++] = '*';
    for (int b = 0; b < bytes; ++b) {
        rawLine_[n++] = kHexDigits[Frame.Data[b] >> 4];
        rawLine_[n++] = kHexDigits[Frame.Data[b] & 15];
    }
    rawLine_[n++] = ';';
    rawLine_[n++] = 10;
    rawLine_[n++] = 13;
    listeners_.Tell(&ServerEvents::RawServerSendToAll,
                    QByteArray::fromRawData(rawLine_, n));
}

void Decoder::HeartBeatFrame()
{
    const uint8_t* d = Frame.Data;
    // Status frames are not counted as frames.
    In.UncountStatusFrame();
    if (d[9] > 1) {
        // The pass ends here; the frames behind this one wait for the next
        // tick.  This frame's log line is complete.
        if (wantLog_) logs().WriteLogLine(QString());
        endPass_ = true;
        return;
    }
    if (HeartBeatSeen < 3) ++HeartBeatSeen;
    auto u16 = [d](int lo) { return static_cast<uint16_t>(d[lo] | (d[lo + 1] << 8)); };
    HeartBeatSample s{};
    s.URef = u16(1);
    s.USignal = u16(3);
    s.HeaderErrors = u16(5);
    s.DataErrors = u16(7);
    s.Flag = d[9];
    s.Sent = u16(10);
    s.Lost = u16(12);
    // Several status frames in one pass take the count below 0: no frames.
    // A busy period is held at 4095, the top of the decoder's own counters,
    // rather than shown as no frames at all.
    s.Frames = static_cast<uint16_t>(std::clamp(In.TakeLocalFrames(), 0, 4095));
    VoltageReadings& shown = In.Voltages;
    if (s.URef != lastURef_) {
        shown.Reference = QStringLiteral("U-ref = ") + QString::number(RoundHalfEven(s.URef * 0.9765625)) +
                     QStringLiteral("mV");
        lastURef_ = s.URef;
    }
    if (s.USignal != lastUSignal_) {
        shown.Signal = QStringLiteral("U-signal = ") + QString::number(RoundHalfEven(s.USignal * 0.9765625)) +
                     QStringLiteral("mV");
        lastUSignal_ = s.USignal;
    }
    listeners_.Tell(&HeartBeatEvents::AddHeartBeat, s);
    if (status_->Shown) {
        listeners_.Tell(&HeartBeatEvents::DrawHeartBeatChart);
        if (wantLog_)
            logs().WriteLog(shown.Reference + QStringLiteral("  ") + shown.Signal + QStringLiteral("  EHd: ") +
                            QString::number(s.HeaderErrors) + QStringLiteral("  EDa: ") +
                            QString::number(s.DataErrors));
    }
}

void Decoder::RepaintMapIfDue()
{
    if (paint_.PaintTicks > 13) {
        paint_.PaintTicks = 0;
        listeners_.Tell(&MapEvents::RepaintMap, false, false);
    }
}

void Decoder::AddText(const QString& text)
{
    if (wantText_) DecodedText += text;
}

void Decoder::AddText(const char* text, int len)
{
    if (!wantText_) return;
    if (len < 0) len = static_cast<int>(std::strlen(text));
    DecodedText += QLatin1StringView(text, len);
}

void Decoder::LogText(const QString& text)
{
    if (wantLog_) logs().WriteLog(text);
}

void Decoder::LogText(const char* text, int len)
{
    if (!wantLog_) return;
    if (len < 0) len = static_cast<int>(std::strlen(text));
    logs().WriteLog(QString::fromLatin1(text, len));
}

void Decoder::EmitWantedText(const char* text, int len)
{
    if (len < 0) len = static_cast<int>(std::strlen(text));
    AddText(text, len);
    LogText(text, len);
}

void Decoder::SetMessageName(const char* name)
{
    messageName_ = name;
    if (wantText_ && nameOffset_ >= 0 && nameOffset_ + nameLength_ <= DecodedText.size()) {
        const int len = static_cast<int>(std::strlen(name));
        DecodedText.replace(nameOffset_, nameLength_, QLatin1StringView(name, len));
        nameLength_ = len;
    }
}

}  // namespace korvantis::intake
