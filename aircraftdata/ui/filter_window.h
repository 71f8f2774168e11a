#pragma once
// The "Filter" window: the state of the followed aircraft in large
// fixed-pitch text, the age bar of its last frame, its log memo, the
// address field and the buttons "start log to file" and "Close".
#include <QWidget>

#include "aircraftdata/ui/layer.h"

class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTimer;

namespace korvantis::aircraftdata::ui {

class FilterWindow : public QWidget {
    Q_OBJECT
public:
    explicit FilterWindow(QWidget* parent = nullptr);
    ~FilterWindow() override;

    QProgressBar* AgeBar() const { return bar_; }
    QPlainTextEdit* StateMemo() const { return memoF_; }
    QPlainTextEdit* LogMemo() const { return memoFL_; }
    QPushButton* LogButton() const { return logButton_; }
    QPushButton* CloseButton() const { return closeButton_; }
    QLineEdit* AddressField() const { return edit_; }
    QTimer* AgeTimer() const { return timer_; }

    // Adds a line to the log memo and scrolls it there.
    void AddLogLine(const QString& text);

signals:
    // "start log to file" / "stop log to file".
    void logClicked();
    // "Close".
    void closeClicked();
    // The user changed the address field's text.
    void addressEdited(const QString& text);
    // The address field was left (Enter or the focus gone).
    void addressLeft();

protected:
    // The close box hides the window, as the menu item does.
    void closeEvent(QCloseEvent* e) override;

private:
    void FitToStateLines();
    QProgressBar* bar_ = nullptr;
    QPlainTextEdit* memoF_ = nullptr;
    QPlainTextEdit* memoFL_ = nullptr;
    QPushButton* logButton_ = nullptr;
    QLineEdit* edit_ = nullptr;
    QPushButton* closeButton_ = nullptr;
    QTimer* timer_ = nullptr;
};

}  // namespace korvantis::aircraftdata::ui
