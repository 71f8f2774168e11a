#pragma once
// I2cCodeWindow "I2C-code setup": edits the individual I2C code of the tuner.
#include <QDialog>

#include "links/ui/layer.h"

class QLabel;
class QLineEdit;
class QPushButton;
namespace korvantis::links {
class DecoderLink;
}  // namespace korvantis::links

namespace korvantis::links::ui {

class I2cCodeWindow : public QDialog {
    Q_OBJECT
public:
    explicit I2cCodeWindow(DecoderLink& link, QWidget* parent = nullptr);

    void UpdateI2cEditor();
    // "change": answers whether the text was taken.
    bool TakeI2cCode();
    void ChangeAndSend();   // "change and send via I2C"
    void CloseWindow();   // "close"

    QLineEdit* i2cEdit = nullptr;
    QLabel* i2cLabel = nullptr;
    QPushButton* changeButton = nullptr;
    QPushButton* changeAndSendButton = nullptr;
    QPushButton* closeButton = nullptr;

protected:
    void showEvent(QShowEvent* e) override;

private:
    DecoderLink& link_;
};

}  // namespace korvantis::links::ui
