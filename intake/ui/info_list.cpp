/*
 * Lines wait in a list until a widget is set and no Hold lasts; Flush then appends them all as one
 * newline-joined text.
 */
#include "intake/ui/info_list.h"

#include <QPlainTextEdit>
#include <QTextDocument>

namespace korvantis::intake::ui {

void InfoList::AddInfoLine(const QString& line)
{
    waiting_ << line;
    if (holds_ == 0)
        Flush();
}

void InfoList::ShowIn(QPlainTextEdit& view)
{
    view_ = &view;
    Flush();
}

void InfoList::Flush()
{
    if (!view_ || waiting_.isEmpty())
        return;
    view_->appendPlainText(waiting_.join(QLatin1Char('\n')));
    waiting_.clear();
}

// Counts text blocks, so a widget showing nothing still answers 1.
int InfoList::Count() const { return view_ ? view_->document()->blockCount() : 0; }

void InfoList::Clear()
{
    if (view_)
        view_->clear();
}

}  // namespace korvantis::intake::ui
