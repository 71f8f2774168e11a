#pragma once
// Shared set-up of the position and extended squitter tests: a decoder with
// its aircraft table, receiver, view, airport grid, recording logs and events, and a
// clock the tests move by hand.
#include <gtest/gtest.h>

#include <QStringList>
#include <cmath>
#include <cstring>
#include <memory>

#include "display/projection.h"
#include "intake/cpr.h"
#include "intake/decoder.h"
#include "intake/port_map.h"
#include "platform/tdatetime.h"
#include "sim/adsb_builder.h"
#include "sim/frame_builder.h"

namespace estest {

constexpr double kPi = 3.14159265358979323846;
inline double Rad(double deg) { return deg * kPi / 180.0; }
inline double Deg(double rad) { return rad * 180.0 / kPi; }

class RecordingLogs : public RunLogs {
public:
    bool logOpen = false;
    QString logLine;
    QStringList decoded;
    bool LogOpen() const override { return logOpen; }
    void writeLog(const QString& text) override { logLine += text; }
    void writeLnLog(const QString& text) override { logLine += text; }
    void showdecoded(const QString& text) override { decoded << text; }
};

class RecordingEvents : public DecodeEvents {
public:
    QList<int> ids;
    QList<QPair<int, int>> msgs;
    int repaints = 0;
    void ServerSendId(int slot) override { ids << slot; }
    void ServerSendMSG(int slot, int type) override { msgs << qMakePair(slot, type); }
    void repaintPPI(bool, bool) override { ++repaints; }
};

class DecoderFixture : public ::testing::Test {
protected:
    FakeClock clock{46000.5};
    ScopedClock scoped{&clock};
    Intake in;
    AircraftTable planes{256};
    Decoder dec{in, planes};
    ReceiverLocation receiver;
    ViewState view;
    std::unique_ptr<TPortMap> map = std::make_unique<TPortMap>();
    RecordingLogs logs;
    RecordingEvents events;
    int slot = -1;
    static constexpr int kAddress = 0x40621D;

    void SetUp() override
    {
        dec.Receiver = &receiver;
        dec.ProjectPoint = [this](TGeoPoint& p) {
            RefreshCenterSinCos(view);
            movepunkt(p, view);
        };
        dec.PortMap = map.get();
        dec.Logs = &logs;
        dec.Events = &events;
        slot = planes.NewAircraft(kAddress);
        dec.Slot = slot;
    }

    TAircraft& A() { return planes[slot]; }

    void SetReceiver(double latDeg, double lonDeg) { receiver.SetPoint(Rad(latDeg), Rad(lonDeg)); }

    // Forgets every position the aircraft had.
    void ResetPosition()
    {
        TAircraft& a = A();
        a.CprLatEven = a.CprLatOdd = a.CprLonEven = a.CprLonOdd = 0;
        a.CprTimeEven = a.CprTimeOdd = 0;
        a.CprKindEven = a.CprKindOdd = 0;
        a.LastPosTime = 0;
        a.PosQuality = 0;
        a.Lat = a.Lon = 0;
        a.Predicted.Time = 0;
        a.TrackLast = -1;
    }

    // Gives the aircraft a last position without any CPR halves.
    void SetLastPosition(double lat, double lon)
    {
        TAircraft& a = A();
        a.Lat = lat;
        a.Lon = lon;
        a.LastPosTime = Now();
    }

    // One CPR half through the position decoder; the text it gives.
    QString Cpr(int kind, int f, sim::Cpr17 c, double rc = 0)
    {
        dec.Slot = slot;
        QString text;
        DecodeCprPosition(dec, kind, f, static_cast<int>(c.Lat), static_cast<int>(c.Lon), rc, &text);
        return text;
    }
    QString CprAt(int kind, int f, double lat, double lon)
    {
        return Cpr(kind, f, sim::CprEncode(lat, lon, f, kind == kCprSurface));
    }

    // Starts a frame as the pass does and attributes it to the aircraft.
    void Begin(const sim::Frame& f, TDateTime time = 46000.25)
    {
        TRawFrame raw{};
        std::memcpy(raw.Data, f.data(), 14);
        raw.Time = time;
        dec.StartFrame(raw);
        dec.Slot = slot;
    }
    // Decodes one DF17 extended squitter with this ME.
    void Es(const sim::Me& me, int kind = 0)
    {
        Begin(sim::Df17(kAddress, 5, me.data()));
        dec.DecodeExtendedSquitter(kind);
    }
    void EsHex(const char* hex, int kind = 0)
    {
        Begin(sim::FromHex(hex));
        dec.DecodeExtendedSquitter(kind);
    }
};

}  // namespace estest
