#pragma once
// The info list "RAW-data and Info": the one answer to InfoSink.  The main
// window makes it before anything that writes a line and hands it out by
// reference; the lists feature gives it its widget.  A line is shown at
// once, except while the list has no widget yet (start-up) or while a hold
// lasts (the main loop's tick): then the lines wait and are shown together,
// in their order, when the widget comes or the hold ends.
#include <QStringList>

#include "platform/info_sink.h"
#include "intake/ui/layer.h"

class QPlainTextEdit;

namespace korvantis::intake::ui {

class InfoList : public InfoSink {
public:
    void AddInfoLine(const QString& line) override;

    // Shows the lines in view from now on, those waiting first.
    void ShowIn(QPlainTextEdit& view);
    // Shows the waiting lines (when there is a widget).
    void Flush();
    // The lines the widget holds, and clearing it.
    int Count() const;
    void Clear();

    // While one lives, lines wait; the last one to end shows them.
    class Hold {
    public:
        explicit Hold(InfoList& list) : list_(list) { ++list_.holds_; }
        ~Hold()
        {
            if (--list_.holds_ == 0)
                list_.Flush();
        }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        InfoList& list_;
    };

private:
    QStringList waiting_;
    QPlainTextEdit* view_ = nullptr;
    int holds_ = 0;
};

}  // namespace korvantis::intake::ui
