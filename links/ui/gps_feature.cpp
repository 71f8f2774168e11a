/*
 * Ties a GpsReceiver to the main window through the Navigation menu items, a 500 ms poll timer,
 * the port's settings keys and a map callback. The feature owns the serial port and the receiver
 * and acts as the receiver's Host, so open failures, lost ports and new positions come back
 * through OpenFailed, PortLost and MoveTo. Build must run before ToggleUseGps, OpenFailed or
 * PortLost, because they use the menu item and timer it creates. The check mark of "use GPS", the
 * timer and the receiver's switch are changed together only in ToggleUseGps.
 */
#include "links/ui/gps_feature.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QTimer>

#include "links/ui/gps_window.h"
#include "links/ui/port_setup_dialog.h"
#include "platform/qt_serial_port.h"
#include "platform/settings_file.h"
#include "platform/ui/message_box.h"

namespace korvantis::links::ui {

GpsFeature::GpsFeature(const TextOptions& texts, InfoSink& info, MoveMap moveMap, std::unique_ptr<SerialPort> port)
    : texts_(texts),
      info_(info),
      moveMap_(std::move(moveMap)), port_(port ? std::move(port) : std::make_unique<QtSerialPort>())
{
    // port_ is filled first, and because it is declared before receiver_ it is destroyed after it,
    // so the port the receiver is given outlives the receiver.
    receiver_ = std::make_unique<GpsReceiver>(*port_, *this);
    SerialSettings& s = receiver_->Settings();
    s.Port = QStringLiteral("COM1");
    s.BaudRate = 4800;
    s.Rts = false;
    s.Dtr = false;
    s.HardwareFlow = false;
}

GpsFeature::~GpsFeature()
{
    // The timer exists only once Build has run.
    if (pollTimer_)
        pollTimer_->stop();
}

void GpsFeature::Build(MainFrame& frame)
{
    frame_ = &frame;
    QMenu* menu = frame.Menu("Navigation1", "Navigation");
    menu->addSeparator();
    useItem_ = menu->addAction(QStringLiteral("use GPS"));
    useItem_->setObjectName(QStringLiteral("use1"));
    useItem_->setCheckable(true);
    connect(useItem_, &QAction::triggered, this, frame.Guard([this] {
                // The item's own toggle is undone: the handler sets the mark.
                useItem_->setChecked(!useItem_->isChecked());
                ToggleUseGps();
            }));
    selectItem_ = menu->addAction(QStringLiteral("select GPS-COM-port"));
    selectItem_->setObjectName(QStringLiteral("selectCOMport1"));
    connect(selectItem_, &QAction::triggered, this, frame.Guard([this] { SelectPort(); }));
    showItem_ = menu->addAction(QStringLiteral("show GPS-Data"));
    showItem_->setObjectName(QStringLiteral("showData1"));
    connect(showItem_, &QAction::triggered, this, frame.Guard([this] { ShowData(); }));

    pollTimer_ = new QTimer(this);
    pollTimer_->setObjectName(QStringLiteral("Timer3"));
    pollTimer_->setInterval(500);
    // The timer is only created here; ToggleUseGps starts and stops it together with the use item.
    connect(pollTimer_, &QTimer::timeout, this, frame.Guard([this] { receiver_->Poll(); }));
}

void GpsFeature::ToggleUseGps()
{
    const bool on = !useItem_->isChecked();
    // OpenFailed, PortLost and the close step also call this, with no automatic flip, so it works
    // from the current mark.
    useItem_->setChecked(on);
    if (on)
        pollTimer_->start();
    else
        pollTimer_->stop();
    receiver_->Switch(on);
}

void GpsFeature::OpenFailed()
{
    // The timer stops first: it would go on firing under the modal box and
    // stack one box on the other.
    pollTimer_->stop();
    ShowMessageBox(MsgKind::Warning, QStringLiteral("OOPS"),
                   QStringLiteral("Can not open the selected GPS-COM-port\rPlease check your COM-port-selection"));
    // The item is toggled only when checked, because ToggleUseGps on an unchecked item would turn
    // GPS on.
    if (useItem_->isChecked())
        ToggleUseGps();
}

void GpsFeature::PortLost(const QString& reason)
{
    info_.AddInfoLine(QStringLiteral("GPS: lost the GPS-COM-port ") + receiver_->Settings().Port + QStringLiteral(": ") +
                      reason);
    if (useItem_->isChecked())
        ToggleUseGps();
}

void GpsFeature::MoveTo(double lat, double lon)
{
    if (moveMap_)
        moveMap_(lat, lon);
}

void GpsFeature::SelectPort()
{
    // The receiver's own rates: those the settings file can hold again.
    QStringList rates;
    // Positions 1 to 15 give 15 rates; position 0 is not offered.
    for (int i = 1; i < 16; ++i)
        rates << QString::number(GpsBaudRateAt(i));
    // A copy taken before the dialog, so a change of port or rate can be found afterwards.
    const SerialSettings before = receiver_->Settings();
    PortSetupDialog dialog(receiver_->Settings(), rates, frame_ ? &frame_->Window() : nullptr);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const SerialSettings& chosen = receiver_->Settings();
    // A rate whose index comes back as 0 leaves the stored index unchanged.
    if (const int index = GpsBaudRateIndex(chosen.BaudRate))
        baudIndex_ = index;
    // An open port takes a new port or rate at once.
    if ((chosen.Port != before.Port || chosen.BaudRate != before.BaudRate) && receiver_->Port().IsOpen())
        receiver_->Reopen();
}

GpsWindow* GpsFeature::ShowData()
{
    // Each call makes a new window, and newest_ is a QPointer, so it reads null once that window
    // has been deleted.
    auto* w = new GpsWindow(receiver_->Data(), texts_, frame_ ? &frame_->Window() : nullptr);
    w->setWindowFlag(Qt::Window);
    w->show();
    newest_ = w;
    return w;
}

void GpsFeature::ApplyBaudIndex(int index)
{
    baudIndex_ = index;
    // The index is always stored, but the port's rate changes only when the index yields a nonzero
    // rate.
    if (const int rate = GpsBaudRateAt(index))
        receiver_->Settings().BaudRate = rate;
}

void GpsFeature::AddSettings(InitFile& t)
{
    t.SetGroup(SettingsGroup::GpsPort);
    GpsReceiver* r = receiver_.get();
    t.AddText(QStringLiteral("ComPort2"), [r] { return r->Settings().Port; },
              [r](const QString& v) { r->Settings().Port = v; });
    t.Add(
        QStringLiteral("BaudRate2"),
        [this](const QString& value, const InitFile::Reader& reader) {
            int v = 0;
            if (!reader.Int(value, v)) {
                // A value that is not an integer falls back to index 0.
                ApplyBaudIndex(0);
                return;
            }
            // Only the positions of the rate list; anything else keeps the rate.
            if (v < 0 || v > 15) {
                // For example, 16 reports an error and keeps both the index and the rate, while 7
                // applies position 7.
                reader.Error();
                return;
            }
            ApplyBaudIndex(v);
        },
        [this](QStringList& lines) { lines << WriteInitInt(QStringLiteral("BaudRate2"), baudIndex_); });
}

void GpsFeature::AddSteps(ProgramSteps& steps)
{
    steps.OnClose(CloseStep::StopGps, [this] {
        // useItem_ is null if Build never ran; if GPS is still on, it is switched off when the
        // program closes.
        if (useItem_ && useItem_->isChecked())
            ToggleUseGps();
    });
}

}  // namespace korvantis::links::ui
