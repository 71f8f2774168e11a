#pragma once
// The "Filter" window: the state of the followed aircraft in large
// fixed-pitch text, the age bar of its last frame, its log memo, the
// address field and the buttons "start log to file" and "Close".
#include <QWidget>
#include <functional>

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

    // Handlers set by the feature.
    std::function<void()> OnLogClicked;
    std::function<void()> OnCloseClicked;
    // The window's close box.
    std::function<void()> OnCloseBox;
    std::function<void(const QString&)> OnAddressEdited;
    std::function<void()> OnAddressLeft;
    std::function<void()> OnTimer;
    std::function<void(const std::function<void()>&)> Guard;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void FitToStateLines();
    void Run(const std::function<void()>& f);
    QProgressBar* bar_ = nullptr;
    QPlainTextEdit* memoF_ = nullptr;
    QPlainTextEdit* memoFL_ = nullptr;
    QPushButton* logButton_ = nullptr;
    QLineEdit* edit_ = nullptr;
    QPushButton* closeButton_ = nullptr;
    QTimer* timer_ = nullptr;
};

}  // namespace korvantis::aircraftdata::ui
