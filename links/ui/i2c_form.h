#pragma once
// TForm7 "I2C-code setup": edits the individual I2C code of the tuner.
#include <QDialog>

class DecoderLink;
class QLabel;
class QLineEdit;
class QPushButton;

class TForm7 : public QDialog {
    Q_OBJECT
public:
    explicit TForm7(DecoderLink& link, QWidget* parent = nullptr);

    void updatei2ceditor();
    // "change": answers whether the text was taken.
    bool i2cButtonClick();
    void Button1Click();   // "change and send via I2C"
    void Button2Click();   // "close"

    QLineEdit* i2cEdit = nullptr;
    QLabel* i2cLabel = nullptr;
    QPushButton* i2cButton = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

protected:
    void showEvent(QShowEvent* e) override;

private:
    DecoderLink& link_;
};
