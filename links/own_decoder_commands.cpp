// The own decoder's commands: mode, voltages, gain offset and the
// automatic gain, RS232, PWM tests, reset and bootloader.
#include "links/decoder_link.h"

#include <algorithm>

#include "platform/rounding.h"

namespace korvantis::links {

// --------------------------------------------------------------- mode

uint8_t DecoderLink::ModeByte() const
{
    // The low three bits carry the mode index, and each flag adds a bit: mode 3 with time tags
    // gives 0x13, and with heartbeat too, 0x53.
    uint8_t m = static_cast<uint8_t>(ModeIndex & 7);
    if (UseTimeTag)
        m |= 0x10;
    if (UseHeartBeat)
        m |= 0x40;
    if (box_.BinaryDataFormat)
        m |= 0x80;
    return m;
}

int DecoderLink::DecoderPause()
{
    // Pause and restart send the same command byte, with zero or the mode byte; both answer the
    // reply length, which is 0 when the port is closed.
    return port_.IsOpen() ? exchange_.Command({0x43, 0x00}) : 0;
}

int DecoderLink::DecoderRestart()
{
    return port_.IsOpen() ? exchange_.Command({0x43, ModeByte()}) : 0;
}

void DecoderLink::SetMode(int index)
{
    // Out-of-range or unchanged indices send nothing and report no change.
    if (index < 0 || index > 4 || index == ModeIndex)
        return;
    ModeIndex = index;
    ApplyMode();
    Changed();
}

void DecoderLink::ApplyMode()
{
    // Mode 1 sends nothing and leaves the main timer as it is.
    if (ModeIndex == 1)
        return;
    if (!port_.IsOpen())
        return;
    // Only that decoder kind gets the mode command; with any other, only the main timer is
    // switched.
    if (box_.DetectedDecoder == kOrvexKind) {
        // A reply of fewer than two bytes carries no mode.
        if (DecoderRestart() >= 2)
            info_.AddInfoLine(QStringLiteral("Mode: ") + QString::number(exchange_.DecoderReply[1]));
        else
            NoReply(QStringLiteral("the mode command"));
    }
    SetMainTimer(ModeIndex >= 2);
}

void DecoderLink::ToggleTimeTags()
{
    UseTimeTag = !UseTimeTag;
    TimeTagSwitch = SwitchedTo(UseTimeTag);
    if (port_.IsOpen()) {
        // Paused, then restarted, so the changed bit reaches the decoder in the new mode byte;
        // with the port closed, it goes out at the next restart.
        DecoderPause();
        DecoderRestart();
    }
    Changed();
}

void DecoderLink::ToggleHeartBeat()
{
    UseHeartBeat = !UseHeartBeat;
    HeartBeatSwitch = SwitchedTo(UseHeartBeat);
    if (port_.IsOpen()) {
        DecoderPause();
        DecoderRestart();
    }
    Changed();
}

void DecoderLink::ToggleBinaryFormat()
{
    box_.BinaryDataFormat = !box_.BinaryDataFormat;
    if (port_.IsOpen()) {
        DecoderPause();
        DecoderRestart();
    }
    Changed();
}

// --------------------------------------------------------------- voltages

int DecoderLink::VoltageMv(int reading)
{
    if (reading < 0 || reading > 1023)
        return 0;
    // Scales a 10-bit reading to 5000 mV over 1024 steps, rounding half to even: 512 gives 2500,
    // and 1023 gives 4995.
    return static_cast<int>(RoundHalfEven(reading * 5000.0 / 1024.0));
}

void DecoderLink::ReadVoltage(bool signal)
{
    if (!port_.IsOpen())
        return;
    DecoderPause();
    exchange_.Command({0x51, static_cast<uint8_t>(signal ? 1 : 0), 0x00});
    const int got = exchange_.Command({0x37, 0x03});
    // Byte 3 is the high byte and byte 2 the low byte: 0x02 and 0x00 give 512, shown as 2500 mV.
    const int v = exchange_.DecoderReply[3] * 256 + exchange_.DecoderReply[2];
    DecoderRestart();
    const QString name = signal ? QStringLiteral("U-signal") : QStringLiteral("U-ref");
    if (got < 4) {
        // Keep the last reading shown.
        NoReply(name);
        Changed();
        return;
    }
    const int mv = VoltageMv(v);
    (signal ? intake_.Voltages.Signal : intake_.Voltages.Reference) = name + QStringLiteral(" = ") + QString::number(mv) + QStringLiteral("mV");
    Log(QStringLiteral("Decoder: ") + name + QStringLiteral(" = ") + QString::number(mv) + QStringLiteral(" mV"));
    Changed();
}

// --------------------------------------------------------------- gain offset

void DecoderLink::SetAgcOffset(uint8_t offset)
{
    // Skipped while ReadAgcOffset sets the menu selection, so a selection set there sends no
    // offset back.
    if (!port_.IsOpen() || AgcMenuUpdating)
        return;
    // 255 asks for the last offset again, as ToggleNearTargets does.
    uint8_t v = offset == 255 ? AgcLast : offset;
    uint8_t g = 1;
    if (NearTargets)
        g += 4;
    if (box_.AgcAutoOn)
        g += 0x10;
    // The gain byte starts at 1, adds 4 for near targets and 0x10 for auto gain, and is 0 whenever
    // the offset is 0: near targets alone at offset 120 give 5.
    if (v == 0)
        g = 0;
    exchange_.Command({0x39, 0x02, g, v});
    AgcLast = v;
}

void DecoderLink::ReadAgcOffset()
{
    if (!port_.IsOpen())
        return;
    if (exchange_.Command({0x38}) < 4) {
        // The gain state the menu shows stays as it was.
        NoReply(QStringLiteral("the AGC-Offset query"));
        return;
    }
    AgcEnabled = exchange_.DecoderReply[2];
    AgcLast = exchange_.DecoderReply[3];
    const int o = AgcLast;
    AgcMenuUpdating = true;
    // Offsets 30..45 map to item 0, 46..195 go in steps of ten (120 gives (120-46)/10+1 = 8),
    // 196..210 map to 16, and 211 and above to 17. Below 30 the earlier item stays, except that a
    // kOffset100Item selection becomes -1.
    if (OffsetItem == kOffset100Item)
        OffsetItem = -1;
    if (o >= 30 && o <= 45)
        OffsetItem = 0;
    else if (o >= 46 && o <= 195)
        OffsetItem = (o - 46) / 10 + 1;
    else if (o >= 196 && o <= 210)
        OffsetItem = 16;
    else if (o >= 211)
        OffsetItem = 17;
    if (AgcEnabled == 0)
        OffsetItem = kOffsetOffItem;
    AgcMenuUpdating = false;
    Log(QStringLiteral("Decoder: AGC-Offset = ") + QString::number(o) + QStringLiteral(" mV"));
    if (AgcEnabled == 0) {
        Log(QStringLiteral("Decoder: AGC-DISABLED !"));
        info_.AddInfoLine(QStringLiteral("Decoder: AGC-DISABLED !"));
    }
    Changed();
}

void DecoderLink::ChooseOffset(int item)
{
    // The index is bounded before kOffsetItemMv is read; the off item sends offset 0, which also
    // clears the gain byte.
    if (item < 0 || item >= kOffsetItemCount)
        return;
    OffsetItem = item;
    SetAgcOffset(item == kOffsetOffItem ? 0 : kOffsetItemMv[item]);
    Changed();
}

void DecoderLink::ToggleNearTargets()
{
    NearTargets = !NearTargets;
    SetAgcOffset(255);
    Changed();
}

void DecoderLink::ToggleAutoGain()
{
    box_.AgcAutoOn = !box_.AgcAutoOn;
    if (box_.AgcAutoOn) {
        // Auto gain starts from the last offset sent or read, with the host's AGC ticks reset.
        host_.ResetAgcTicks();
        gain_.Start(AgcLast);
    }
    Changed();
}

void DecoderLink::AgcStep()
{
    if (!box_.AgcAutoOn)
        return;
    // The step may clear the intake's frame count, and it sends an offset only when that offset is
    // zero or more.
    const AutoGain::Step step = gain_.Next(intake_.AgcFrameCount);
    if (step.ClearFrameCount)
        intake_.AgcFrameCount = 0;
    if (step.SendOffset >= 0)
        SetAgcOffset(static_cast<uint8_t>(step.SendOffset));
}

// --------------------------------------------------------------- RS232

void DecoderLink::ReadRs232Mode()
{
    if (!port_.IsOpen())
        return;
    if (exchange_.Command({0x5A, 0x05, 0x01, 0x03}) < 6) {
        NoReply(QStringLiteral("the RS232 query"));
        return;
    }
    int speed = exchange_.DecoderReply[4];
    // An unknown speed, and any polarity other than 1, both count as item 0; only the other items
    // are logged.
    if (speed > 2)
        speed = 0;
    const int pol = exchange_.DecoderReply[5];
    Rs232MenuUpdating = true;
    Rs232SpeedItem = 0;
    if (speed == 1) {
        Rs232SpeedItem = 1;
        Log(QStringLiteral("Decoder: RS232-bitrate = 1 MBit"));
    } else if (speed == 2) {
        Rs232SpeedItem = 2;
        Log(QStringLiteral("Decoder: RS232-bitrate = 19.2 KBit"));
    }
    Rs232PolItem = 0;
    if (pol == 1) {
        Rs232PolItem = 1;
        Log(QStringLiteral("Decoder: RS232-polarity : no drivers"));
    }
    Rs232MenuUpdating = false;
    Changed();
}

void DecoderLink::SetRs232Speed(uint8_t s)
{
    if (Rs232MenuUpdating || !port_.IsOpen())
        return;
    // The RS232 settings are read back before the restart so the menu shows what the decoder took,
    // and that read's guard keeps the menu update from sending again.
    DecoderPause();
    exchange_.Command({0x5A, 0x02, 0x01, s});
    ReadRs232Mode();
    DecoderRestart();
}

void DecoderLink::SetRs232Polarity(uint8_t p)
{
    if (Rs232MenuUpdating || !port_.IsOpen())
        return;
    DecoderPause();
    exchange_.Command({0x5A, 0x02, 0x02, p});
    ReadRs232Mode();
    DecoderRestart();
}

// --------------------------------------------------------------- PWM, reset, bootloader

void DecoderLink::SetTestPwm(int32_t v)
{
    if (!port_.IsOpen())
        return;
    // Low byte, then high byte: 1000 goes out as 232 and 3.
    exchange_.Command({0x58, 0x02, static_cast<uint8_t>(v % 256), static_cast<uint8_t>(v / 256)});
}

void DecoderLink::ResetBox()
{
    // Opens the port if needed to send the reset, and closes it afterwards in any case.
    if (!port_.IsOpen())
        OpenPort();
    if (port_.IsOpen())
        exchange_.Command({0xFF});
    intake_.TagZeroTime = 0;
    info_.AddInfoLine(QString());
    info_.AddInfoLine(QStringLiteral(" "));
    info_.AddInfoLine(QStringLiteral("finished"));
    ClosePort();
    Changed();
}

void DecoderLink::ResetDecoder()
{
    ResetBox();
    // The port is closed: the selection goes to item 0 without a command,
    // and nothing streams any more.
    SetMode(0);
    // SetMode(0) does nothing when the mode is already 0, and with the port closed ApplyMode
    // returns before reaching the timer, so the timer is stopped here.
    SetMainTimer(false);
    ShowPortClosed();
}

void DecoderLink::ActivateBootloader()
{
    if (!port_.IsOpen())
        return;
    const bool ok = host_.ConfirmWarning(
        QStringLiteral("WARNING   ---   WARNING"),
        QStringLiteral("This will activate the Bootloader and disable the decoder-function !\r"
                       "To use the decoder again, you will have to flash new firmware ! \r\r"
                       "Are you really shure ?"));
    if (!ok)
        return;
    host_.SetBusyCursor(true);
    DecoderPause();
    exchange_.Command({0x5A, 0x02, 0xFE, 0xFF});
    exchange_.Command({0xFF});
    exchange_.Pause(3000);
    host_.SetBusyCursor(false);
    // Closed before SetMode(0), so the mode change sends no command.
    ClosePort();
    SetMode(0);
    SetMainTimer(false);
    ShowPortClosed();
}

}  // namespace korvantis::links
