// The detection of the box on an open port: which kind answers, and what
// its firmware has.
#include "links/decoder_link.h"

namespace korvantis::links {

void DecoderLink::ActivateDecoderKind(int32_t kind)
{
    box_.DetectedDecoder = kind;
    kindActive_ = true;
    Changed();
}

void DecoderLink::StartRxControl() { host_.SetMainTimer(true); }
void DecoderLink::StopRxControl() { SetMainTimer(false); }

void DecoderLink::GetDecoderType()
{
    if (!port_.IsOpen())
        return;
    box_.DetectedDecoder = kNoDecoder;
    exchange_.SaveAndPurge();
    if (DecoderSelected == kRxControlKind) {
        if (DetectRxControl())
            return;
    } else if (DecoderSelected == kOrvexKind) {
        // The box may still stream from an earlier session: pause it; the
        // exchange of the probe then purges what it sent meanwhile.
        DecoderPause();
        if (exchange_.Command({0x00}) >= 4 && exchange_.DecoderReply[3] == 4) {
            DetectOrvex();
            return;
        }
    } else if (DecoderSelected == kBeastKind) {
        DetectBeast();
        return;
    }
    info_.AddInfoLine(QStringLiteral("### No Decoder detected !"));
    ClosePort();
    // No kind is active: none of the kinds' controls is shown.
    ActivateDecoderKind(kNoDecoder);
}

bool DecoderLink::DetectRxControl()
{
    exchange_.WriteRaw(QByteArrayLiteral("?"));
    const QByteArray reply = exchange_.ReadReply(50);
    if (reply.size() <= 5 || !reply.startsWith("=ADSB"))
        return false;
    const QString text = QString::fromLatin1(reply);
    info_.AddInfoLine(QStringLiteral("Decoder: rxcontrol"));
    info_.AddInfoLine(text);
    ActivateDecoderKind(kRxControlKind);
    exchange_.WriteRaw(QByteArrayLiteral("3"));
    Log(QStringLiteral("Decoder: ") + text + QStringLiteral(" detected and activated"));
    return true;
}

void DecoderLink::DetectOrvex()
{
    const int v = exchange_.DecoderReply[2];
    FirmwareVersion = v;
    info_.AddInfoLine(QStringLiteral("Decoder: Orvex Version: ") + QString::number(v));
    Log(QStringLiteral("Decoder: Orvex Version: ") + QString::number(v) + QStringLiteral(" detected and activated"));
    ActivateDecoderKind(kOrvexKind);
    // The GNS5890 keeps the clock the user chose.
    if (KindItem == kItemOrvex)
        ChooseClock12MHz();
    ReadSignalVoltage();
    ReadRefVoltage();
    if (v >= 3)
        ReadAgcOffset();
    if (v >= 7 && KindItem != kItemGns5890) {
        Rs232MenusVisible = true;
        ReadRs232Mode();
    }
    if (v >= 9) {
        HeartBeatItemVisible = true;
        DecoderStatusVisible = true;
        NearTargetsVisible = true;
    }
    if (v >= 10) {
        BinaryItemVisible = true;
        AutomaticVisible = true;
    }
    if (v >= 11) {
        I2cMenuVisible = true;
        if (I2cItemChecked != kI2cOff)
            SendI2cCode();
    }
    if (v >= 12 && !box_.BinaryDataFormat)
        ToggleBinaryFormat();
    OwnDecoderItem = KindItem == kItemOrvex ? kItemOrvex : kItemGns5890;
    BootloaderVisible = KindItem == kItemOrvex;
    StreamMode();
    Changed();
}

void DecoderLink::StreamMode()
{
    // A selection already at item 2 sends nothing, but the box streams
    // (the voltage reads restarted it in that mode): the timer reads it.
    const bool already = ModeIndex == 2;
    SetMode(2);
    if (already)
        SetMainTimer(true);
}

void DecoderLink::DetectBeast()
{
    info_.AddInfoLine(QStringLiteral("### maybe a BEAST !"));
    Log(QStringLiteral("Decoder: Beast"));
    ActivateDecoderKind(kBeastKind);
    ChooseClock12MHz();
    BeastControl(QByteArrayLiteral("Hij"));
    for (const BeastOptionLetters& o : kBeastOptions) SendBeastOption(o.Option);
    exchange_.SaveAndPurge();
    BeastControl(BeastTimeTags ? QByteArrayLiteral("E") : QByteArrayLiteral("e"));
    // The Beast streams from power-on.
    StreamMode();
}

}  // namespace korvantis::links
