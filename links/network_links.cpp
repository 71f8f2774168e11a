#include "links/network_links.h"

#include "intake/decoder.h"
#include "intake/intake.h"
#include "intake/main_timer.h"
#include "intake/run_logs.h"

bool ParsePort(const QString& text, quint16& port)
{
    bool ok = false;
    const long long v = text.toLongLong(&ok, 10);
    if (!ok || v < 1 || v > 65535)
        return false;
    port = static_cast<quint16>(v);
    return true;
}

NetworkLinks::NetworkLinks(Intake& intake, Decoder& decoder, const AircraftTable& planes, QObject* parent)
    : QObject(parent), ServerSocket(planes, this), ServerSocketRAW(this), ClientSocket(intake.NetInText, this),
      NetUseBinFormat(intake.NetUseBinFormat), LocalRawOnly(decoder.LocalRawOnly), NetInText(intake.NetInText),
      decoder_(decoder)
{
    const auto memo = [this](const QString& line) { AddMemo(line); };
    ServerSocket.Memo1 = memo;
    ServerSocketRAW.Memo1 = memo;
    ClientSocket.Memo1 = memo;
    connect(&ClientSocket, &RawClient::stateChanged, this, &NetworkLinks::controlsChanged);
    connect(&ServerSocket, &LineServer::stateChanged, this, &NetworkLinks::controlsChanged);
    connect(&ServerSocketRAW, &LineServer::stateChanged, this, [this] {
        decoder_.ServerSocketRAWActive = ServerSocketRAW.Active();
        emit controlsChanged();
    });
}

NetworkLinks::~NetworkLinks()
{
    ServerSocket.Memo1 = nullptr;
    ServerSocketRAW.Memo1 = nullptr;
    ClientSocket.Memo1 = nullptr;
    ClientSocket.disconnect(this);
    ServerSocket.disconnect(this);
    ServerSocketRAW.disconnect(this);
}

void NetworkLinks::AddMemo(const QString& line)
{
    if (Memo1)
        Memo1(line);
    else
        Memo1Lines << line;
}

void NetworkLinks::ServerStartStop()
{
    if (ServerSocket.Active()) {
        ServerSocket.Close();
        AddMemo(QStringLiteral("Server: Server stoped"));
    } else if (ServerSocket.Open()) {
        AddMemo(QStringLiteral("Server: Server started"));
    }
    // A port that cannot be opened has been reported; the controls stay.
}

void NetworkLinks::RAWServerStartStop()
{
    if (ServerSocketRAW.Active()) {
        ServerSocketRAW.Close();
        AddMemo(QStringLiteral("RAW-Server: Server stoped"));
    } else if (ServerSocketRAW.Open()) {
        AddMemo(QStringLiteral("RAW-Server: Server started"));
    }
    decoder_.ServerSocketRAWActive = ServerSocketRAW.Active();
}

void NetworkLinks::RawClientStartStop()
{
    if (ClientSocket.RawClientActive) {
        ClientSocket.Stop();
        if (Timer)
            Timer->SetRawClientOn(false);
        return;
    }
    ClientSocket.Start();
    if (Timer)
        Timer->SetRawClientOn(true);
    if (Logs)
        Logs->writeLnLog(QStringLiteral("RAW-data from ") + ClientSocket.Host + QStringLiteral("   port: ") +
                         QString::number(ClientSocket.Port));
    if (ClientSocket.HostIsDefault()) {
        if (load_Eu_East)
            load_Eu_East();
        if (load_Eu_South)
            load_Eu_South();
        if (gotoPrague1Click)
            gotoPrague1Click();
    }
}

LinkControlState NetworkLinks::ToolButton10() const
{
    const bool on = ServerSocket.Active();
    return {on ? 14 : 15, on ? QStringLiteral("stop SERVER (decoded data)") : QStringLiteral("start SERVER (decoded data)"),
            on};
}

LinkControlState NetworkLinks::ToolButton19() const
{
    const bool on = ServerSocketRAW.Active();
    return {on ? 14 : 15, on ? QStringLiteral("stop RAW-data SERVER") : QStringLiteral("start RAW-data SERVER"), on};
}

LinkControlState NetworkLinks::ToolButton13() const
{
    const bool on = ClientSocket.RawClientActive;
    return {ClientSocket.Image, on ? QStringLiteral("stop RAW-data CLIENT") : QStringLiteral("start RAW-data CLIENT"),
            on};
}

namespace {

PortEditResult ApplyPort(LineServer& s, const QString& text)
{
    quint16 p = 0;
    if (!ParsePort(text, p))
        return PortEditResult::Invalid;
    return s.SetPort(p) ? PortEditResult::Applied : PortEditResult::Refused;
}

}  // namespace

PortEditResult NetworkLinks::SetServerPort(const QString& text) { return ApplyPort(ServerSocket, text); }

PortEditResult NetworkLinks::SetRawServerPort(const QString& text) { return ApplyPort(ServerSocketRAW, text); }

PortEditResult NetworkLinks::SetClientPort(const QString& text)
{
    quint16 p = 0;
    if (!ParsePort(text, p))
        return PortEditResult::Invalid;
    return ClientSocket.SetPort(p) ? PortEditResult::Applied : PortEditResult::Refused;
}

bool NetworkLinks::SetClientHost(const QString& host) { return ClientSocket.SetHost(host); }

void NetworkLinks::CloseAll()
{
    const QSignalBlocker b1(ServerSocket), b2(ServerSocketRAW), b3(ClientSocket);
    ClientSocket.Memo1 = [](const QString&) {};
    ClientSocket.Stop();
    ServerSocket.Close();
    ServerSocketRAW.Close();
    decoder_.ServerSocketRAWActive = false;
    ClientSocket.Memo1 = [this](const QString& line) { AddMemo(line); };
}
