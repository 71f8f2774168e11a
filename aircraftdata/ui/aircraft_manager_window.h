#pragma once
// The "Aircraftmanager" window: the list of unknown aircraft next to the
// user's known-aircraft file, the log of its operations and the buttons.
// The window only shows; its buttons are signals the feature takes.
#include <QWidget>

#include "aircraftdata/aircraft_manager.h"
#include "aircraftdata/ui/layer.h"

class QGroupBox;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace korvantis::aircraftdata::ui {

class AircraftManagerWindow : public QWidget {
    Q_OBJECT
public:
    explicit AircraftManagerWindow(QWidget* parent = nullptr);

    // Shows a list as loaded; kind: "unknown" or "known".
    void ShowUnknown(const ListText& t) { ShowList(t, unknownBox_, unknownMemo_, QStringLiteral("unknown")); }
    void ShowKnown(const ListText& t) { ShowList(t, knownBox_, knownMemo_, QStringLiteral("known")); }
    void AddInfo(const QString& line);
    QTimer* ImportTimer() const { return timer_; }

signals:
    // The buttons; closeClicked also for the window's close box.
    void eraseUfosClicked();
    void eraseAllClicked();
    void checkKnownClicked();
    void openVellmarkClicked();
    void selectHtmlFolderClicked();
    void readHtmlClicked();
    void downloadClicked();
    void closeClicked();

protected:
    void closeEvent(QCloseEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    static void ShowList(const ListText& t, QGroupBox* box, QPlainTextEdit* memo, const QString& kind);
    QPushButton* Button(const char* name, const QString& caption, const QString& hint,
                        void (AircraftManagerWindow::*clicked)());

    QGroupBox* unknownBox_ = nullptr;
    QGroupBox* knownBox_ = nullptr;
    QPlainTextEdit* unknownMemo_ = nullptr;
    QPlainTextEdit* knownMemo_ = nullptr;
    QPlainTextEdit* infoMemo_ = nullptr;
    QTimer* timer_ = nullptr;
};

}  // namespace korvantis::aircraftdata::ui
