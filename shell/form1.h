#pragma once
// The main window.  Its handlers read the controls, call the core and show
// the result; the state that the subsystems share lives in the core objects
// it owns.
#include <QLabel>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTimer>
#include <memory>

#include "intake/aircraft_table.h"
#include "intake/intake.h"
#include "platform/serial_port.h"

class QSplitter;
class QTableWidget;
class QProgressBar;

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    // capacity: size of the aircraft table; variant: "small" or "big".
    TForm1(int capacity, const QString& variant, QWidget* parent = nullptr);
    ~TForm1() override;

    // Receive buffers and splitting.
    void Workoff();
    void WorkoffNet();

    // Moves the lines the core collected into the two lists, once per tick.
    void FlushLists();
    void AddMemo1(const QString& line);

    AircraftTable& Planes() { return *planes_; }
    Intake& intake() { return intake_; }

    // Controls other parts reach.
    QPlainTextEdit* Memo1 = nullptr;
    QPlainTextEdit* Memo2 = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QLabel* StatusPanels[6] = {};
    QTimer* Timer1 = nullptr;
    QWidget* Image1 = nullptr;
    QWidget* Panel1 = nullptr;
    QTableWidget* StringGrid1 = nullptr;
    QLabel* Label1 = nullptr;   // "Data-Quality:"
    QLabel* Label3 = nullptr;   // "U-signal ="
    QLabel* Label5 = nullptr;   // "Framerate:"
    QLabel* Label6 = nullptr;   // "U-ref ="
    QLabel* Label8 = nullptr;   // "Status:"
    QLabel* TimeLabel = nullptr;
    QProgressBar* TimeGauge = nullptr;
    QLabel* TimeKorrLabel = nullptr;

    std::unique_ptr<SerialPort> ComPort1;

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void BuildWindow();
    void Timer1Timer();

    std::unique_ptr<AircraftTable> planes_;
    Intake intake_;
};

// Caption of the main window for a variant.
QString MainCaption(const QString& variant);
