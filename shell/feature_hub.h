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
    std::vector<MainLoopDuties*> Listeners;

    bool PortOpen() override { return Any(&MainLoopDuties::PortOpen); }
    bool RawClientActive() override { return Any(&MainLoopDuties::RawClientActive); }
    bool RawClientHostIsDefault() override { return Any(&MainLoopDuties::RawClientHostIsDefault); }
    void Workoff() override { All(&MainLoopDuties::Workoff); }
    void WorkoffNet() override { All(&MainLoopDuties::WorkoffNet); }
    void Decode() override { All(&MainLoopDuties::Decode); }
    int make_Table() override { return Sum(&MainLoopDuties::make_Table); }
    bool TableFormVisible() override { return Any(&MainLoopDuties::TableFormVisible); }
    void FillTable() override { All(&MainLoopDuties::FillTable); }
    void repaintPPI(bool reproject, bool redraw) override
    {
        for (MainLoopDuties* d : Listeners)
            d->repaintPPI(reproject, redraw);
    }
    void WatchlistCheckAllflights() override { All(&MainLoopDuties::WatchlistCheckAllflights); }
    QString WatchlistCheckAllPlane() override
    {
        for (MainLoopDuties* d : Listeners) {
            QString s = d->WatchlistCheckAllPlane();
            if (!s.isEmpty())
                return s;
        }
        return QString();
    }
    void AgcStep() override { All(&MainLoopDuties::AgcStep); }
    int AgcAuto() override { return Sum(&MainLoopDuties::AgcAuto); }
    int AgcLast() override { return Sum(&MainLoopDuties::AgcLast); }
    void updategrafik() override { All(&MainLoopDuties::updategrafik); }
    void makeIffMasks() override { All(&MainLoopDuties::makeIffMasks); }
    void Memo1Click() override { All(&MainLoopDuties::Memo1Click); }
    void RawClientStartStop() override { All(&MainLoopDuties::RawClientStartStop); }
    void Elog(const QString& text) override
    {
        for (MainLoopDuties* d : Listeners)
            d->Elog(text);
    }
    void FlushLogs() override { All(&MainLoopDuties::FlushLogs); }
    int Memo1LineCount() override { return Sum(&MainLoopDuties::Memo1LineCount); }
    void ClearMemo1() override { All(&MainLoopDuties::ClearMemo1); }
    int Memo2LineCount() override { return Sum(&MainLoopDuties::Memo2LineCount); }
    void ClearMemo2() override { All(&MainLoopDuties::ClearMemo2); }

private:
    bool Any(bool (MainLoopDuties::*q)())
    {
        for (MainLoopDuties* d : Listeners)
            if ((d->*q)())
                return true;
        return false;
    }
    int Sum(int (MainLoopDuties::*q)())
    {
        int n = 0;
        for (MainLoopDuties* d : Listeners)
            n += (d->*q)();
        return n;
    }
    void All(void (MainLoopDuties::*call)())
    {
        for (MainLoopDuties* d : Listeners)
            (d->*call)();
    }
};

class DecodeEventHub : public DecodeEvents {
public:
    std::vector<DecodeEvents*> Listeners;

    void ServerSendMSG(int slot, int type) override
    {
        for (DecodeEvents* e : Listeners)
            e->ServerSendMSG(slot, type);
    }
    void ServerSendId(int slot) override
    {
        for (DecodeEvents* e : Listeners)
            e->ServerSendId(slot);
    }
    void RAWServerSend2All(const QByteArray& line) override
    {
        for (DecodeEvents* e : Listeners)
            e->RAWServerSend2All(line);
    }
    void ShowFiltered(int slot, const QString& text) override
    {
        for (DecodeEvents* e : Listeners)
            e->ShowFiltered(slot, text);
    }
    void AddIffEvent(int code, int slot, uint32_t colour) override
    {
        for (DecodeEvents* e : Listeners)
            e->AddIffEvent(code, slot, colour);
    }
    void AddHeartBeat(const THeartBeatSample& sample) override
    {
        for (DecodeEvents* e : Listeners)
            e->AddHeartBeat(sample);
    }
    void DrawHeartData() override
    {
        for (DecodeEvents* e : Listeners)
            e->DrawHeartData();
    }
    QString AA2Land(int address) override
    {
        for (DecodeEvents* e : Listeners) {
            QString s = e->AA2Land(address);
            if (!s.isEmpty())
                return s;
        }
        return QString();
    }
    void repaintPPI(bool reproject, bool redraw) override
    {
        for (DecodeEvents* e : Listeners)
            e->repaintPPI(reproject, redraw);
    }
};

class AircraftEventHub : public AircraftEvents {
public:
    std::vector<AircraftEvents*> Listeners;

    TAirframe findairframe(int address) override
    {
        for (AircraftEvents* e : Listeners) {
            TAirframe a = e->findairframe(address);
            if (a.Known)
                return a;
        }
        return AircraftEvents::findairframe(address);
    }
    void reportufo(int address) override
    {
        for (AircraftEvents* e : Listeners)
            e->reportufo(address);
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
    void reportseen(int address, const QString& reg, const QString& type, const QString& text, const QString& mark,
                    const QString& remark) override
    {
        for (AircraftEvents* e : Listeners)
            e->reportseen(address, reg, type, text, mark, remark);
    }
    QString AA2Land(int address) override
    {
        for (AircraftEvents* e : Listeners) {
            QString s = e->AA2Land(address);
            if (!s.isEmpty())
                return s;
        }
        return QString();
    }
};
