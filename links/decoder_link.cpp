// The decoder link's own part: connecting and disconnecting, a box that
// goes away, the choice of the kind and the time-tag clock.
#include "links/decoder_link.h"

#include <exception>

namespace korvantis::links {

const uint8_t kOffsetItemMv[18] = {40,  50,  60,  70,  80,  90,  100, 110, 120,
                                   130, 140, 150, 160, 170, 180, 190, 200, 250};

const char* const kPortSetupRates[6] = {"3000000", "1000000", "   921600", "   230400", "   115200", "    19200"};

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
    kindActive_ = false;
    host_.HideProgressBar();
    // The RAW-data client's buffer NetRx belongs to the network intake.
    intake_.PortRx.Clear();
    Changed();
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

}  // namespace korvantis::links
