#include "links/decoder_link.h"

#include <algorithm>
#include <exception>

#include "platform/numtext.h"
#include "platform/rounding.h"

namespace korvantis::links {

const uint8_t kOffsetItemMv[18] = {40,  50,  60,  70,  80,  90,  100, 110, 120,
                                   130, 140, 150, 160, 170, 180, 190, 200, 250};

const char* const kPortSetupRates[6] = {"3000000", "1000000", "   921600", "   230400", "   115200", "    19200"};

namespace {

int HexDigit(char c) { return HexDigitValue(static_cast<unsigned char>(c)); }

bool IsHex(QChar c) { return c.unicode() <= 127 && HexDigit(c.toLatin1()) >= 0; }

}  // namespace

DecoderLink::DecoderLink(SerialPort& port, Intake& intake, AttachedBox& box, InfoSink& info, DecoderLinkHost& host,
                         RunLogs& logs)
    : exchange_(port, intake, info, logs), port_(port), intake_(intake), box_(box), info_(info), host_(host), logs_(logs)
{
    ComSettings.Port = QStringLiteral("/dev/ttyUSB0");
    ComSettings.BaudRate = 115200;
    ComSettings.Rts = false;
    ComSettings.Dtr = false;
    ComSettings.HardwareFlow = false;
    ComSettings.InputBufferSize = 16384;
    box_.DetectedDecoder = kOrvexKind;
    box_.MlatClock = 12000000;
}

void DecoderLink::Changed()
{
    changeListeners_.Tell(&DecoderLinkListener::LinkChanged);
}

void DecoderLink::Log(const QString& line) { logs_.WriteLogLine(line); }

void DecoderLink::NoReply(const QString& what)
{
    const QString line = QStringLiteral("Decoder: no reply to ") + what + QStringLiteral(" - the decoder did not answer");
    info_.AddInfoLine(line);
    Log(line);
}

// ---------------------------------------------------------------- serial link

bool DecoderLink::OpenPort()
{
    ComSettings.Rts = false;
    ComSettings.Dtr = false;
    ComSettings.HardwareFlow = DecoderSelected == kBeastKind;
    return exchange_.Open(ComSettings);
}

void DecoderLink::ClosePort() { exchange_.Close(); }

void DecoderLink::SetMainTimer(bool on)
{
    host_.SetMainTimer(on);
}

void DecoderLink::StopBox()
{
    // Whatever kind is streaming is stopped before the port is reopened.
    SetMode(0);
    if (port_.IsOpen() && box_.DetectedDecoder == kRxControlKind) {
        exchange_.WriteRaw(QByteArray(1, '\x13'));
        exchange_.Pause(250);
    }
}

void DecoderLink::OpenPortAndDetect()
{
    if (port_.IsOpen()) {
        StopBox();
        ClosePort();
        exchange_.Pause(1000);
    }
    if (!port_.IsOpen()) {
        if (!OpenPort()) {
            host_.ShowWarning(QStringLiteral("OOPS"),
                              QStringLiteral("Can not open the selected COM-port\rPlease check your COM-port-selection"));
        }
    }
    GetDecoderType();
    PortControlsEnabled = !port_.IsOpen();
    Changed();
}

void DecoderLink::StopAndClosePort()
{
    if (!port_.IsOpen())
        return;
    SetMode(0);
    KillCommunication();
    ShowPortClosed();
}

bool DecoderLink::TakePortLoss()
{
    if (!port_.IsOpen())
        return false;
    const QString reason = port_.LossReason();
    if (reason.isEmpty())
        return false;
    const QString line = QStringLiteral("Decoder: lost the COM-port ") + ComSettings.Port + QStringLiteral(": ") + reason;
    info_.AddInfoLine(line);
    logs_.WriteErrorLog(line);
    // As "disconnect", without the commands a box that is gone cannot take.
    ClosePort();
    SetMode(0);
    SetMainTimer(false);
    ShowPortClosed();
    return true;
}

void DecoderLink::ShowPortClosed()
{
    PortControlsEnabled = true;
    StartStopVisible = false;
    OrvexMenuVisible = false;
    BeastMenuVisible = false;
    ShowKindPanel();
    host_.HideProgressBar();
    // The RAW-data client's buffer NetRx belongs to the network intake.
    intake_.PortRx.Clear();
    Changed();
}

void DecoderLink::ShowKindPanel()
{
    VoltageLabelsVisible = box_.DetectedDecoder == kOrvexKind;
    ModeGroupVisible = box_.DetectedDecoder == kOrvexKind;
}

void DecoderLink::KillCommunication()
{
    try {
        if (port_.IsOpen() && box_.DetectedDecoder == kOrvexKind) {
            exchange_.Command({0x43, 0x00});
            SetMainTimer(false);
            ResetBox();
            exchange_.Pause(250);
        }
        if (port_.IsOpen() && box_.DetectedDecoder == kRxControlKind) {
            exchange_.WriteRaw(QByteArray(1, '\x13'));
            SetMainTimer(false);
            exchange_.Pause(250);
        }
        if (port_.IsOpen())
            ClosePort();
    } catch (const std::exception& e) {
        logs_.WriteErrorLog(QStringLiteral("KillCommunication: ") + QString::fromLocal8Bit(e.what()));
    } catch (...) {
        logs_.WriteErrorLog(QStringLiteral("KillCommunication: failure"));
    }
    SetMainTimer(false);
}

// ---------------------------------------------------------- kinds and clock

void DecoderLink::ChooseOrvex()
{
    KindItem = kItemOrvex;
    DecoderSelected = kOrvexKind;
    ChooseClock12MHz();
}

void DecoderLink::ChooseGns5890()
{
    KindItem = kItemGns5890;
    DecoderSelected = kOrvexKind;
    Changed();
}

void DecoderLink::ChooseRxControl()
{
    KindItem = kItemRxControl;
    DecoderSelected = kRxControlKind;
    Changed();
}

void DecoderLink::ChooseBeast()
{
    KindItem = kItemBeast;
    DecoderSelected = kBeastKind;
    ChooseClock12MHz();
}

void DecoderLink::ChooseClock12MHz()
{
    ClockItem = kClock12MHz;
    box_.MlatClock = 12000000;
    Changed();
}

void DecoderLink::ChooseClock20MHz()
{
    ClockItem = kClock20MHz;
    box_.MlatClock = 20000000;
    Changed();
}

void DecoderLink::ChooseClock1_3MHz()
{
    ClockItem = kClock1_3MHz;
    box_.MlatClock = 1300000;
    Changed();
}

void DecoderLink::ChooseNoMlat()
{
    ClockItem = kClockNone;
    box_.MlatClock = 0;
    Changed();
}

void DecoderLink::ActivateDecoderKind(int32_t kind)
{
    box_.DetectedDecoder = kind;
    OrvexMenuVisible = kind == kOrvexKind;
    VoltageLabelsVisible = kind == kOrvexKind;
    ModeGroupVisible = kind == kOrvexKind;
    StartStopVisible = kind == kRxControlKind;
    BeastMenuVisible = kind == kBeastKind;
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

// --------------------------------------------------------------- mode

uint8_t DecoderLink::ModeByte() const
{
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
    return port_.IsOpen() ? exchange_.Command({0x43, 0x00}) : 0;
}

int DecoderLink::DecoderRestart()
{
    return port_.IsOpen() ? exchange_.Command({0x43, ModeByte()}) : 0;
}

void DecoderLink::SetMode(int index)
{
    if (index < 0 || index > 4 || index == ModeIndex)
        return;
    ModeIndex = index;
    ApplyMode();
    Changed();
}

void DecoderLink::ApplyMode()
{
    if (ModeIndex == 1)
        return;
    if (!port_.IsOpen())
        return;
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
    return static_cast<int>(RoundHalfEven(reading * 5000.0 / 1024.0));
}

void DecoderLink::ReadVoltage(bool signal)
{
    if (!port_.IsOpen())
        return;
    DecoderPause();
    exchange_.Command({0x51, static_cast<uint8_t>(signal ? 1 : 0), 0x00});
    const int got = exchange_.Command({0x37, 0x03});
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
    if (!port_.IsOpen() || AgcMenuUpdating)
        return;
    uint8_t v = offset == 255 ? AgcLast : offset;
    uint8_t g = 1;
    if (NearTargets)
        g += 4;
    if (box_.AgcAutoOn)
        g += 0x10;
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
        host_.ResetAgcTicks();
        gain_.Start(AgcLast);
    }
    Changed();
}

void DecoderLink::AgcStep()
{
    if (!box_.AgcAutoOn)
        return;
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
    exchange_.Command({0x58, 0x02, static_cast<uint8_t>(v % 256), static_cast<uint8_t>(v / 256)});
}

void DecoderLink::ResetBox()
{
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
    ClosePort();
    SetMode(0);
    SetMainTimer(false);
    ShowPortClosed();
}

// --------------------------------------------------------------- Beast

void DecoderLink::BeastControl(const QByteArray& letters)
{
    if (letters.isEmpty() || !port_.IsOpen())
        return;
    // Every earlier write is out already (writes wait until the bytes left
    // the driver), so this purge loses no setting.
    exchange_.SaveAndPurge();
    for (char letter : letters) {
        QByteArray packet("\x1a" "1");
        packet.append(letter);
        const qint64 n = exchange_.WriteCount(packet);
        if (n != 3)
            info_.AddInfoLine(QStringLiteral("##Beast comm. failure:") + QString::number(n));
    }
}

const BeastOptionLetters kBeastOptions[kBeastOptionCount] = {
    {BeastOption::BinaryFormat, 'C', 'c', "Decoder: Beast: binary data format", "Decoder: Beast: normal data format"},
    {BeastOption::OnlyDf11And17, 'D', 'd', "Decoder: Beast: only DF11,17 on", "Decoder: Beast: only DF11,17 off"},
    // The line is the item's new caption: checked, it reads "disable time tag".
    {BeastOption::TimeTags, 'E', 'e', "Decoder: Beast: disable time tag", "Decoder: Beast: enable time tag"},
    {BeastOption::NoCrcCheck, 'F', 'f', "Decoder: Beast: CRC check off", "Decoder: Beast: CRC check on"},
    {BeastOption::SuppressDf045, 'G', 'g', "Decoder: Beast: DF0,4,5 off", "Decoder: Beast: DF0,4,5 on"},
};

bool& DecoderLink::BeastOptionMark(BeastOption option)
{
    switch (option) {
    case BeastOption::BinaryFormat: return box_.BeastBinaryFormat;
    case BeastOption::OnlyDf11And17: return BeastOnlyDf11And17;
    case BeastOption::TimeTags: return BeastTimeTags;
    case BeastOption::NoCrcCheck: return BeastNoCrcCheck;
    case BeastOption::SuppressDf045: break;
    }
    return BeastSuppressDf045;
}

void DecoderLink::SendBeastOption(BeastOption option)
{
    const BeastOptionLetters& o = kBeastOptions[static_cast<int>(option)];
    const bool checked = BeastOptionMark(option);
    BeastControl(QByteArray(1, checked ? o.On : o.Off));
    Log(QString::fromLatin1(checked ? o.LogOn : o.LogOff));
}

void DecoderLink::ToggleBeastOption(BeastOption option)
{
    bool& mark = BeastOptionMark(option);
    mark = !mark;
    if (option == BeastOption::TimeTags)
        BeastTimeTagSwitch = SwitchedTo(mark);
    SendBeastOption(option);
    Changed();
}

// --------------------------------------------------------------- I2C

void DecoderLink::SendI2cCode()
{
    if (!port_.IsOpen() || I2cItemChecked == kI2cOff)
        return;
    DecoderPause();
    int got = 0;
    if (I2cItemChecked == kI2cFlex) {
        const int n = std::min<int>(I2cCode[0], kI2cMaxBytes);
        exchange_.DecoderCommand[0] = 0x54;
        exchange_.DecoderCommand[1] = static_cast<uint8_t>(n);
        for (int i = 1; i <= n; ++i)
            exchange_.DecoderCommand[1 + i] = I2cCode[i];
        got = exchange_.SendAndReceive(static_cast<uint8_t>(n + 2));
    } else {
        got = exchange_.Command({0x54, 0x00});
    }
    if (got < 1) {
        info_.AddInfoLine(QStringLiteral("I2C: no reply from the decoder"));
    } else {
        switch (exchange_.DecoderReply[0]) {
        case 0: info_.AddInfoLine(QStringLiteral("I2C: failed to claim bus")); break;
        case 1: info_.AddInfoLine(QStringLiteral("I2C: bus-error")); break;
        case 2: info_.AddInfoLine(QStringLiteral("I2C: ACK-error")); break;
        case 3: info_.AddInfoLine(QStringLiteral("I2C: ACK- & bus-error")); break;
        default: break;
        }
    }
    DecoderRestart();
}

void DecoderLink::ChooseFixedI2cCode()
{
    I2cItemChecked = kI2cFix;
    SendI2cCode();
    Changed();
}

void DecoderLink::ChooseIndividualI2cCode()
{
    I2cItemChecked = kI2cFlex;
    SendI2cCode();
    Changed();
}

void DecoderLink::ClampI2cCode()
{
    if (I2cCode[0] > kI2cMaxBytes)
        I2cCode[0] = kI2cMaxBytes;
}

QString DecoderLink::I2cDisplayText() const
{
    QString s;
    const int n = std::min<int>(I2cCode[0], kI2cMaxBytes);
    for (int i = 1; i <= n; ++i) {
        s += QLatin1Char('-');
        s += QLatin1Char(kHexDigits[I2cCode[i] >> 4]);
        s += QLatin1Char(kHexDigits[I2cCode[i] & 15]);
    }
    return s;
}

QString DecoderLink::ParseI2cText(const QString& text, uint8_t code[17])
{
    uint8_t bytes[kI2cMaxBytes] = {};
    int count = 0;
    const int len = static_cast<int>(text.size());
    int i = 0;
    for (;;) {
        while (i < len && !IsHex(text[i]))
            ++i;
        if (i >= len)
            break;
        const int start = i;
        unsigned value = 0;
        while (i < len && IsHex(text[i])) {
            value = std::min<unsigned>(value * 16 + static_cast<unsigned>(HexDigit(text[i].toLatin1())), 0x10000);
            ++i;
        }
        if (value > 255)
            return QStringLiteral("\"") + text.mid(start, i - start) +
                   QStringLiteral("\" is not a byte: each number must be 00 to FF");
        if (count == kI2cMaxBytes)
            return QStringLiteral("The I2C-code takes at most ") + QString::number(kI2cMaxBytes) +
                   QStringLiteral(" bytes");
        bytes[count++] = static_cast<uint8_t>(value);
    }
    code[0] = static_cast<uint8_t>(count);
    for (int k = 0; k < count; ++k)
        code[1 + k] = bytes[k];
    return QString();
}

}  // namespace korvantis::links
