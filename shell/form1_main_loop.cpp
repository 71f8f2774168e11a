// The main window's timer: one tick of the main loop, then the loop's texts
// and the collected lines go to the window.
#include <QTextDocument>

#include "platform/guard.h"
#include "shell/form1.h"
#include "shell/form1_forwarders.h"

bool Form1LoopDuties::PortOpen()
{
    return f_.ComPort1 && f_.ComPort1->IsOpen();
}

int Form1LoopDuties::Memo1LineCount() { return f_.Memo1->document()->blockCount(); }
void Form1LoopDuties::ClearMemo1() { f_.Memo1->clear(); }
int Form1LoopDuties::Memo2LineCount() { return f_.Memo2->document()->blockCount(); }
void Form1LoopDuties::ClearMemo2() { f_.Memo2->clear(); }

void TForm1::Workoff()
{
    intake_.Workoff(*ComPort1);
}

void TForm1::WorkoffNet()
{
    intake_.WorkoffNet();
}

void TForm1::Decode()
{
    decoder_.Decode();
}

void TForm1::ShowLoopTexts()
{
    MainLoop& l = loop_;
    if (l.Label8Changed) {
        Label8->setText(l.Label8Text);
        l.Label8Changed = false;
    }
    if (l.TimeChanged) {
        TimeLabel->setText(l.TimeText);
        StatusPanels[4]->setText(l.TimeText);
        l.TimeChanged = false;
    }
    if (l.Label5Changed) {
        Label5->setText(l.Label5Text);
        StatusPanels[3]->setText(l.Label5Text);
        l.Label5Changed = false;
    }
    if (l.Label1Changed) {
        Label1->setText(l.Label1Text);
        l.Label1Changed = false;
    }
    if (l.Panel5Changed) {
        StatusPanels[5]->setText(l.Panel5Text);
        l.Panel5Changed = false;
    }
    // The decoder status labels, once the decoder has said something.
    if (!decoder_.Label6Text.isEmpty())
        Label6->setText(decoder_.Label6Text);
    if (!decoder_.Label3Text.isEmpty())
        Label3->setText(decoder_.Label3Text);
}

void TForm1::Timer1Timer()
{
    // The loop guards its own steps; this guard only keeps anything else
    // from reaching the event loop.
    Guarded(
        [this] {
            loop_.Tick();
            ShowLoopTexts();
            FlushLists();
        },
        [this](const QString& what) { Elog(QStringLiteral("Timer1Timer ") + what); });
}
