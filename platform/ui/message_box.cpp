#include "platform/ui/message_box.h"

#include <QApplication>
#include <QMessageBox>

namespace korvantis::platform::ui {

namespace {
MessageBoxHandler g_handler;
}

MsgButton ShowMessageBox(MsgKind kind, const QString& caption, const QString& text)
{
    if (g_handler)
        return g_handler(kind, caption, text);
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return kind == MsgKind::Question ? MsgButton::No
               : kind == MsgKind::WarningOkCancel || kind == MsgKind::QuestionOkCancel ? MsgButton::Cancel
                                                  : MsgButton::Ok;
    const QString cap = caption.isEmpty() ? QCoreApplication::applicationName() : caption;
    switch (kind) {
    case MsgKind::Question:
        return QMessageBox::question(nullptr, cap, text) == QMessageBox::Yes ? MsgButton::Yes : MsgButton::No;
    case MsgKind::WarningOkCancel:
    case MsgKind::QuestionOkCancel: {
        QMessageBox box(kind == MsgKind::WarningOkCancel ? QMessageBox::Warning : QMessageBox::Question, cap, text,
                        QMessageBox::Ok | QMessageBox::Cancel);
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

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler h)
{
    MessageBoxHandler old = std::move(g_handler);
    g_handler = std::move(h);
    return old;
}

}  // namespace korvantis::platform::ui
