/*
 * Three hubs each implement one outward interface by forwarding every call to their listeners in
 * vector order. Calls that return nothing reach every listener; a bool is true once any listener
 * says so, an int is the sum of all answers, a text is the first non-empty one, and an airframe is
 * the first marked Known. With no listeners every question gets false, 0 or an empty string. The
 * listeners are raw pointers the hubs never delete, so each must stay alive while its hub is
 * called.
 */
#pragma once
// The main window's answer to the calls the cores make outward: each call
// goes to the features that take part in it.  A feature answers the calls
// it owns; every other one keeps the interface's quiet default (false, 0,
// nothing), so a question is answered by combining the answers: any for a
// yes/no, the sum for a count, the first text that is not empty.
#include <vector>

#include "intake/aircraft_table.h"
#include "intake/decoder.h"
#include "intake/main_loop.h"

class LoopDutyHub : public MainLoopDuties {
public:
    // The order decides which listener answers first for the yes/no and text questions.
    std::vector<MainLoopDuties*> Listeners;

    bool PortOpen() override { return Any(&MainLoopDuties::PortOpen); }
    bool RawClientActive() override { return Any(&MainLoopDuties::RawClientActive); }
    bool RawClientHostIsDefault() override { return Any(&MainLoopDuties::RawClientHostIsDefault); }
    void ReadDecoderPort() override { All(&MainLoopDuties::ReadDecoderPort); }
    void ReadNetworkInput() override { All(&MainLoopDuties::ReadNetworkInput); }
    void Decode() override { All(&MainLoopDuties::Decode); }
    int RefreshTable() override { return Sum(&MainLoopDuties::RefreshTable); }
    bool TableFormVisible() override { return Any(&MainLoopDuties::TableFormVisible); }
    void FillTable() override { All(&MainLoopDuties::FillTable); }
    // It takes arguments, so it cannot go through All, and each listener repaints with the same
    // two flags.
    void RepaintMap(bool reproject, bool redraw) override
    {
        for (MainLoopDuties* d : Listeners)
            d->RepaintMap(reproject, redraw);
    }
    void WatchlistCheckIdents() override { All(&MainLoopDuties::WatchlistCheckIdents); }
    // The first non-empty answer wins, and listeners after it are not asked.
    QString WatchlistCheckPlanes() override
    {
        for (MainLoopDuties* d : Listeners) {
            QString s = d->WatchlistCheckPlanes();
            if (!s.isEmpty())
                return s;
        }
        return QString();
    }
    void AgcStep() override { All(&MainLoopDuties::AgcStep); }
    // These are summed too, so a value from one listener passes through unchanged when the others
    // give 0.
    int AgcAuto() override { return Sum(&MainLoopDuties::AgcAuto); }
    int AgcLast() override { return Sum(&MainLoopDuties::AgcLast); }
    void UpdateFramerateChart() override { All(&MainLoopDuties::UpdateFramerateChart); }
    void MakeIffMasks() override { All(&MainLoopDuties::MakeIffMasks); }
    void InfoListClick() override { All(&MainLoopDuties::InfoListClick); }
    void RawClientStartStop() override { All(&MainLoopDuties::RawClientStartStop); }
    void FlushLogs() override { All(&MainLoopDuties::FlushLogs); }
    int InfoLineCount() override { return Sum(&MainLoopDuties::InfoLineCount); }
    void ClearInfoList() override { All(&MainLoopDuties::ClearInfoList); }
    int DecodedLineCount() override { return Sum(&MainLoopDuties::DecodedLineCount); }
    void ClearDecodedList() override { All(&MainLoopDuties::ClearDecodedList); }

private:
    // It stops at the first true, so later listeners are not asked and any work they do in the
    // query is skipped.
    bool Any(bool (MainLoopDuties::*q)())
    {
        for (MainLoopDuties* d : Listeners)
            if ((d->*q)())
                return true;
        return false;
    }
    // Every answer is added: listeners giving 3 and 0 give 3, and an empty list gives 0.
    int Sum(int (MainLoopDuties::*q)())
    {
        int n = 0;
        for (MainLoopDuties* d : Listeners)
            n += (d->*q)();
        return n;
    }
    // Each listener is called in turn, and none is skipped.
    void All(void (MainLoopDuties::*call)())
    {
        for (MainLoopDuties* d : Listeners)
            (d->*call)();
    }
};

// Forwards the decoder's events to every listener, and only CountryOfAddress returns a value,
// taken from the first listener with a non-empty text.
class DecodeEventHub : public DecodeEvents {
public:
    std::vector<DecodeEvents*> Listeners;

    void ServerSendMsg(int slot, int type) override
    {
        for (DecodeEvents* e : Listeners)
            e->ServerSendMsg(slot, type);
    }
    void ServerSendId(int slot) override
    {
        for (DecodeEvents* e : Listeners)
            e->ServerSendId(slot);
    }
    void RawServerSendToAll(const QByteArray& line) override
    {
        for (DecodeEvents* e : Listeners)
            e->RawServerSendToAll(line);
    }
    void ShowFiltered(int slot, const QString& text, const RawFrame& frame) override
    {
        for (DecodeEvents* e : Listeners)
            e->ShowFiltered(slot, text, frame);
    }
    void AddIffEvent(int code, int slot, uint32_t colour) override
    {
        for (DecodeEvents* e : Listeners)
            e->AddIffEvent(code, slot, colour);
    }
    void AddHeartBeat(const HeartBeatSample& sample) override
    {
        for (DecodeEvents* e : Listeners)
            e->AddHeartBeat(sample);
    }
    void DrawHeartBeatChart() override
    {
        for (DecodeEvents* e : Listeners)
            e->DrawHeartBeatChart();
    }
    // Listeners answering empty and then a country name give that name, and if all answer empty
    // the result is an empty string.
    QString CountryOfAddress(int address) override
    {
        for (DecodeEvents* e : Listeners) {
            QString s = e->CountryOfAddress(address);
            if (!s.isEmpty())
                return s;
        }
        return QString();
    }
    void RepaintMap(bool reproject, bool redraw) override
    {
        for (DecodeEvents* e : Listeners)
            e->RepaintMap(reproject, redraw);
    }
};

// Forwards aircraft events, and FindAirframe is the one question whose answer is picked by a flag
// rather than by emptiness.
class AircraftEventHub : public AircraftEvents {
public:
    std::vector<AircraftEvents*> Listeners;

    Airframe FindAirframe(int address) override
    {
        for (AircraftEvents* e : Listeners) {
            Airframe a = e->FindAirframe(address);
            if (a.Known)
                return a;
        }
        // When no listener knew the address, the answer is whatever the interface's own
        // FindAirframe gives.
        return AircraftEvents::FindAirframe(address);
    }
    void ReportUnknownAircraft(int address) override
    {
        for (AircraftEvents* e : Listeners)
            e->ReportUnknownAircraft(address);
    }
    void CheckNewPlane(int address, int slot) override
    {
        for (AircraftEvents* e : Listeners)
            e->CheckNewPlane(address, slot);
    }
    void ServerSendAir(int slot) override
    {
        for (AircraftEvents* e : Listeners)
            e->ServerSendAir(slot);
    }
    void ReportSeen(int address, const QString& reg, const QString& type, const QString& text, const QString& mark,
                    const QString& remark) override
    {
        for (AircraftEvents* e : Listeners)
            e->ReportSeen(address, reg, type, text, mark, remark);
    }
    // This follows the same first non-empty rule as DecodeEventHub::CountryOfAddress.
    QString CountryOfAddress(int address) override
    {
        for (AircraftEvents* e : Listeners) {
            QString s = e->CountryOfAddress(address);
            if (!s.isEmpty())
                return s;
        }
        return QString();
    }
};
