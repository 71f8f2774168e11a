#pragma once
// The "Network setup" window: ports of the two servers and the RAW-data
// client, the client's host and data format, and the RAW server's "local
// decoder only" rule.  Every change takes effect at once.
#include <QWidget>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class NetworkLinks;

class TForm4 : public QWidget {
    Q_OBJECT
public:
    // A new window on every call; it deletes itself when closed.
    explicit TForm4(NetworkLinks& links, QWidget* parent = nullptr);

    // Text of the message shown when a port or host of an active socket
    // would change.
    static const char* const kActiveSocketText;

    void FormCreate();
    void ServerPortEditChange();
    void RawServerPortEditChange();
    void RawClientPortEditChange();
    void RawClientUrlEditChange();
    void RAWLocalCheckBoxClick();
    void clientformatRadioGroupClick();
    void Button1Click();   // "Close"
    void Button2Click();   // "local"
    void korvantisButtonClick();
    void beastButtonClick();
    void rtlButtonClick();
    void sharpButtonClick();

    // The format selection: 0 "normal", 1 "binary".  Selecting another item
    // runs the format rule; selecting the one already chosen does nothing.
    int clientformatItemIndex() const;
    void SetclientformatItemIndex(int index);

    QLineEdit* ServerPortEdit = nullptr;
    QLineEdit* RawServerPortEdit = nullptr;
    QCheckBox* RAWLocalCheckBox = nullptr;
    QLineEdit* RawClientPortEdit = nullptr;
    QLineEdit* RawClientUrlEdit = nullptr;
    QPushButton* Button2 = nullptr;   // "local"
    QGroupBox* clientformatRadioGroup = nullptr;
    QRadioButton* clientformatNormal = nullptr;
    QRadioButton* clientformatBinary = nullptr;
    QPushButton* korvantisButton = nullptr;
    QPushButton* beastButton = nullptr;
    QPushButton* rtlButton = nullptr;
    QPushButton* sharpButton = nullptr;
    QPushButton* Button1 = nullptr;   // "Close"

private:
    void BuildWindow();
    void PortEdited(QLineEdit* edit, int result, quint16 current);

    NetworkLinks& links_;
    QButtonGroup* formatGroup_ = nullptr;
    bool creating_ = false;
};
