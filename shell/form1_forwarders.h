#pragma once
// The main window's side of the calls the core makes outward: the main
// loop's duties and the decoder's and table's events.  Duties of parts not
// built yet keep the interfaces' quiet defaults.
#include "shell/form1.h"

class Form1LoopDuties : public MainLoopDuties {
public:
    explicit Form1LoopDuties(TForm1& f) : f_(f) {}
    bool PortOpen() override;
    bool RawClientActive() override { return f_.RawClientActive(); }
    bool RawClientHostIsDefault() override;
    // The port poll lights the receive lamp as well.
    void Workoff() override { f_.PollDecoderPort(); }
    void WorkoffNet() override { f_.WorkoffNet(); }
    void Decode() override { f_.Decode(); }
    void repaintPPI(bool reproject, bool redraw) override { f_.repaintPPI(reproject, redraw); }
    void Memo1Click() override { f_.Memo1Click(); }
    void RawClientStartStop() override { f_.RawClientStartStop(); }
    void Elog(const QString& text) override { f_.Elog(text); }
    void FlushLogs() override { f_.Logs().FlushAll(); }
    void updategrafik() override { f_.updategrafik(); }
    void AgcStep() override;
    int AgcAuto() override;
    int AgcLast() override;
    int Memo1LineCount() override;
    void ClearMemo1() override;
    int Memo2LineCount() override;
    void ClearMemo2() override;

private:
    TForm1& f_;
};

class Form1Events : public DecodeEvents, public AircraftEvents {
public:
    explicit Form1Events(TForm1& f) : f_(f) {}
    void repaintPPI(bool reproject, bool redraw) override { f_.repaintPPI(reproject, redraw); }
    void AddHeartBeat(const THeartBeatSample& sample) override { f_.AddHeartBeat(sample); }
    void DrawHeartData() override { f_.DrawHeartData(); }
    // To the two servers.
    void ServerSendMSG(int slot, int type) override;
    void ServerSendId(int slot) override;
    void RAWServerSend2All(const QByteArray& line) override;
    void ServerSendAir(int slot) override;
    // The country lookup is not built yet; both interfaces ask the same.
    QString AA2Land(int /*address*/) override { return QString(); }

private:
    TForm1& f_;
};
