#pragma once
// The dialog "Setup Com-Port": a serial port's name and bit rate, for the
// decoder port with its rate list and for the GPS port with the receiver's.
#include <QDialog>
#include <QStringList>
#include <functional>

#include "platform/serial_port.h"
#include "links/ui/layer.h"

class QComboBox;
class QPushButton;

namespace korvantis::links::ui {

class PortSetupDialog : public QDialog {
    Q_OBJECT
public:
    // settings: the decoder port's settings, changed by "OK".
    explicit PortSetupDialog(SerialSettings& settings, QWidget* parent = nullptr);
    // The same for another port, offering its own bit rates.
    PortSetupDialog(SerialSettings& settings, QStringList rates, QWidget* parent = nullptr);

    // The names of the ports present (tests replace it).
    std::function<QStringList()> PortNames = [] { return SerialPortNames(); };

    void UpdateLists();
    void AcceptSettings();   // "OK"
    void CancelDialog();   // "Cancel"

    QComboBox* PortComboBox = nullptr;
    QComboBox* BaudrateComboBox = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;

protected:
    void showEvent(QShowEvent* e) override;

private:
    // Widens the port box to the longest of names and current, and the
    // dialog to its title.
    void FitPortNames(const QStringList& names, const QString& current);

    SerialSettings& settings_;
    QStringList rates_;
};

}  // namespace korvantis::links::ui
