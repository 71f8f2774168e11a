#pragma once
// The "Network setup" window: ports of the two servers and the RAW-data
// client, the client's host and data format, and the RAW server's "local
// decoder only" rule.  Every change takes effect at once.
#include <QWidget>
#include <functional>
#include <initializer_list>

#include "links/ui/layer.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
namespace korvantis::links {
class NetworkLinks;
}  // namespace korvantis::links

namespace korvantis::links::ui {

class NetworkSetupWindow : public QWidget {
    Q_OBJECT
public:
    // A new window on every call; it deletes itself when closed.
    // chooseNoMlat: the decoder link's time-tag item "do not use MLAT",
    // which the RTL1090 preset chooses.
    NetworkSetupWindow(NetworkLinks& links, std::function<void()> chooseNoMlat, QWidget* parent = nullptr);

    // Text of the message shown when a port or host of an active socket
    // would change.
    static const char* const kActiveSocketText;

    void ShowCurrentSettings();
    void ServerPortEditChange();
    void RawServerPortEditChange();
    void RawClientPortEditChange();
    void RawClientHostEditChange();
    void ToggleLocalRawOnly();
    void ApplyClientFormat();
    void CloseWindow();   // "Close"
    void UseLocalHost();   // "local"
    void UseKorvantisPreset();
    void UseBeastPreset();
    void UseRtl1090Preset();
    void UseAdsbSharpPreset();

    // The format selection: 0 "normal", 1 "binary".  Selecting another item
    // runs the format rule; selecting the one already chosen does nothing.
    int ClientFormatIndex() const;
    void SetClientFormatIndex(int index);

    QLineEdit* ServerPortEdit = nullptr;
    QLineEdit* RawServerPortEdit = nullptr;
    QCheckBox* localRawOnlyCheckBox = nullptr;
    QLineEdit* RawClientPortEdit = nullptr;
    QLineEdit* RawClientUrlEdit = nullptr;
    QPushButton* localHostButton = nullptr;   // "local"
    QGroupBox* clientFormatGroup = nullptr;
    QRadioButton* clientFormatNormal = nullptr;
    QRadioButton* clientFormatBinary = nullptr;
    QPushButton* korvantisButton = nullptr;
    QPushButton* beastButton = nullptr;
    QPushButton* rtlButton = nullptr;
    QPushButton* sharpButton = nullptr;
    QPushButton* closeButton = nullptr;   // "Close"

private:
    void BuildWindow();
    void PortEdited(QLineEdit* edit, int result, quint16 current);
    // Whether the RAW-data client may go to this port now: not while it is
    // active, unless the port stays.  A refusal is reported once.
    bool ClientPortMayBecome(quint16 port);
    // Shows a format without running the format rule.
    void ShowClientFormat(bool binary);
    // A preset's format steps, in their order.  While the client is active
    // (its port staying, see ClientPortMayBecome) only the last is taken:
    // the steps before it would move the port.
    void SelectFormats(std::initializer_list<int> order);

    NetworkLinks& links_;
    std::function<void()> chooseNoMlat_;
    QButtonGroup* formatGroup_ = nullptr;
    bool creating_ = false;
};

}  // namespace korvantis::links::ui
