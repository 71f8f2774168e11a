#pragma once
// SIGTERM, SIGINT and SIGHUP (the desktop session ending, Ctrl-C in the
// terminal, "kill") close the program the way its main window's close box
// does, so the close sequence writes the settings, the logs and the view.
// The signal handler only writes to a pipe; the closing runs in the event
// loop.  After the first signal the default actions are back, so a second
// one ends a program whose close hangs.
#include <QObject>
#include <functional>

#include "shell/layer.h"

class QSocketNotifier;

namespace korvantis::shell {

class CloseOnSignals : public QObject {
public:
    // close: what a signal does, run from the event loop.  One at a time.
    explicit CloseOnSignals(std::function<void()> close, QObject* parent = nullptr);
    ~CloseOnSignals() override;
    // The last signal seen, 0 before any.
    int LastSignal() const { return last_; }

private:
    void Arrived();
    std::function<void()> close_;
    QSocketNotifier* notifier_ = nullptr;
    int last_ = 0;
};

}  // namespace korvantis::shell
