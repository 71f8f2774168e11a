/*
 * Routes every message box through one function: once ended it answers at once, a handler set by
 * SetMessageBoxHandler answers next, and otherwise a QMessageBox is shown when a widget
 * application exists. EndMessageBoxes sets the process-wide ended flag and closes open popups and
 * modal windows, and AllowMessageBoxes clears the flag again.
 */
#include "platform/ui/message_box.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QWidget>

namespace korvantis::platform::ui {

namespace {
MessageBoxHandler g_handler;
bool g_ended = false;

// The answer of a box nobody is there to answer.
MsgButton Unanswered(MsgKind kind)
{
    // Each kind gets the answer its Escape key gives: Question gives No, the two OK/Cancel kinds
    // give Cancel, and the rest give Ok.
    return kind == MsgKind::Question                                                 ? MsgButton::No
           : kind == MsgKind::WarningOkCancel || kind == MsgKind::QuestionOkCancel ? MsgButton::Cancel
                                                                                    : MsgButton::Ok;
}
}  // namespace

MsgButton ShowMessageBox(MsgKind kind, const QString& caption, const QString& text)
{
    // This is checked before the handler, so once ended even a test handler is not called.
    if (g_ended)
        return Unanswered(kind);
    if (g_handler)
        return g_handler(kind, caption, text);
    // Without a QApplication (none at all, or only a core application) no widget can be shown.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return Unanswered(kind);
    const QString cap = caption.isEmpty() ? QCoreApplication::applicationName() : caption;
    switch (kind) {
    case MsgKind::Question:
        // Any result but Yes, such as closing with Escape, counts as No.
        return QMessageBox::question(nullptr, cap, text) == QMessageBox::Yes ? MsgButton::Yes : MsgButton::No;
    case MsgKind::WarningOkCancel:
    case MsgKind::QuestionOkCancel: {
        QMessageBox box(kind == MsgKind::WarningOkCancel ? QMessageBox::Warning : QMessageBox::Question, cap, text,
                        QMessageBox::Ok | QMessageBox::Cancel);
        // With Cancel as the default, Enter alone does not confirm, and any result but Ok counts
        // as Cancel.
        box.setDefaultButton(QMessageBox::Cancel);
        box.raise();
        box.activateWindow();
        return box.exec() == QMessageBox::Ok ? MsgButton::Ok : MsgButton::Cancel;
    }
    case MsgKind::Warning:
        QMessageBox::warning(nullptr, cap, text);
        break;
    case MsgKind::Error:
        QMessageBox::critical(nullptr, cap, text);
        break;
    default:
        QMessageBox::information(nullptr, cap, text);
        break;
    }
    return MsgButton::Ok;
}

void EndMessageBoxes()
{
    // The flag is set before closing anything, so a box opened by closing code is answered at
    // once.
    g_ended = true;
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    // The innermost first: each one closed gives the next one the top.
    for (int guard = 0; guard < 64; ++guard) {
        QWidget* w = QApplication::activePopupWidget();
        if (!w)
            w = QApplication::activeModalWidget();
        if (!w)
            break;
        if (auto* d = qobject_cast<QDialog*>(w))
            d->reject();
        else
            w->close();
    }
}

void AllowMessageBoxes() { g_ended = false; }
bool MessageBoxesEnded() { return g_ended; }

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler h)
{
    MessageBoxHandler old = std::move(g_handler);
    g_handler = std::move(h);
    return old;
}

}  // namespace korvantis::platform::ui
