/*
 * Builds the Log-Setup window. A disabled group shows whether the main, error and USB debug files
 * are open, and two disabled radio groups offer log type and length. Two check boxes are bound to
 * the LogSelect and LogDetected flags of the DayReports given at construction. Only those two
 * boxes change anything: their clicks write straight into that DayReports, which must therefore
 * outlive the window. With WA_DeleteOnClose, the OK button's close also deletes the window.
 */
#include "aircraftdata/ui/log_setup_window.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "aircraftdata/day_reports.h"

namespace korvantis::aircraftdata::ui {

namespace {

// Creates a check box in its starting state, adds it to the layout and returns it, so the caller
// can keep the ones it wires.
QCheckBox* Box(QWidget* parent, QLayout* l, const char* name, const char* caption, const char* hint, bool on)
{
    auto* b = new QCheckBox(QLatin1String(caption), parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(QLatin1String(hint));
    b->setChecked(on);
    l->addWidget(b);
    return b;
}

// Builds a titled group of radio buttons in which only the first item starts checked. The
// QButtonGroup keeps the items exclusive, so at most one is ever checked.
QGroupBox* Radios(QWidget* parent, const char* name, const char* caption, const char* hint,
                  std::initializer_list<const char*> items)
{
    auto* g = new QGroupBox(QLatin1String(caption), parent);
    g->setObjectName(QLatin1String(name));
    g->setToolTip(QLatin1String(hint));
    auto* l = new QVBoxLayout(g);
    auto* group = new QButtonGroup(g);
    bool first = true;
    for (const char* item : items) {
        auto* r = new QRadioButton(QLatin1String(item), g);
        r->setChecked(first);
        first = false;
        group->addButton(r);
        l->addWidget(r);
    }
    // Not in use yet: shown, not chosen.
    g->setEnabled(false);
    return g;
}

} // namespace

LogSetupWindow::LogSetupWindow(DayReports& reports, const DebugLogState& logs, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("Form6"));
    setWindowTitle(QStringLiteral("Log-Setup"));
    setAttribute(Qt::WA_DeleteOnClose);

    auto* debug = new QGroupBox(QStringLiteral("Debug only"), this);
    debug->setObjectName(QStringLiteral("DebugGroup"));
    debug->setToolTip(QStringLiteral("logfunction for debugging only"));
    auto* dl = new QVBoxLayout(debug);
    Box(debug, dl, "MainDebugLog", "Main Debug-Log", "log all received and decoded data", logs.Main);
    Box(debug, dl, "ErrorDebugLog", "Error-Debug-Log", "log errors", logs.Error);
    Box(debug, dl, "UsbDebugLog", "USB-Debug-Log", "log all USB-data", logs.Usb);
    // The group is disabled, so the open or closed state shown cannot be changed from here.
    debug->setEnabled(false);

    QGroupBox* type = Radios(this, "TypeOfLog", "Type of Log", "type of the log file",
                             {"none", "DF17-Log", "Track-Log", "Monitor-Log"});
    QGroupBox* length = Radios(this, "LengthOfLog", "Length of each Log", "create a new log file every ...",
                               {"unlimited", "1 Day", "6 Houres", "1 Houre", "15 Minutes"});

    auto* other = new QGroupBox(QStringLiteral("other"), this);
    other->setObjectName(QStringLiteral("OtherGroup"));
    auto* ol = new QVBoxLayout(other);
    selected_ = Box(other, ol, "SelectedAircraft", "selected aircraft", "log aircraft if selected by user",
                    reports.LogSelect);
    detected_ = Box(other, ol, "DetectedAircraft", "detected aircraft", "log aircraft at detection and if discarted",
                    reports.LogDetected);
    // The lambdas capture a plain pointer to the DayReports. The window's own lifetime, as context
    // object, ends the connections.
    DayReports* r = &reports;
    // clicked fires only on user action, never on setChecked, so setting the initial state above
    // writes nothing back.
    connect(selected_, &QCheckBox::clicked, this, [r](bool on) { r->LogSelect = on; });
    connect(detected_, &QCheckBox::clicked, this, [r](bool on) { r->LogDetected = on; });

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OkButton"));
    ok->setToolTip(QStringLiteral("close window"));
    // Because of WA_DeleteOnClose, this close also destroys the window; each "Log" click builds a
    // new one.
    connect(ok, &QPushButton::clicked, this, &QWidget::close);

    auto* top = new QHBoxLayout;
    top->addWidget(debug);
    top->addWidget(type);
    top->addWidget(length);
    auto* l = new QVBoxLayout(this);
    l->addLayout(top);
    l->addWidget(other);
    l->addWidget(ok, 0, Qt::AlignRight);
}

}  // namespace korvantis::aircraftdata::ui
