#pragma once
// The dialog "Setup Com-Port": the decoder port's name and bit rate.
#include <QDialog>
#include <QStringList>
#include <functional>

#include "platform/serial_port.h"

class QComboBox;
class QPushButton;

class TComSetup : public QDialog {
    Q_OBJECT
public:
    // settings: the decoder port's settings, changed by "OK".
    explicit TComSetup(SerialSettings& settings, QWidget* parent = nullptr);

    // The names of the ports present (tests replace it).
    std::function<QStringList()> PortNames = [] { return SerialPortNames(); };

    void updateLists();
    void Button1Click();   // "OK"
    void Button2Click();   // "Cancel"

    QComboBox* PortComboBox = nullptr;
    QComboBox* BaudrateComboBox = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

protected:
    void showEvent(QShowEvent* e) override;

private:
    SerialSettings& settings_;
};
