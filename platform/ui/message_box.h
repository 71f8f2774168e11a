#pragma once
#include <QString>
#include <functional>

#include "platform/ui/layer.h"

namespace korvantis::platform::ui {

// Every message box of the program goes through here so that tests can
// answer or record them.  Buttons follow the usual set; the answer is the
// button pressed.
enum class MsgButton { Ok, Cancel, Yes, No };
// WarningOkCancel: exclamation icon, buttons OK and Cancel.
// QuestionOkCancel: question icon, buttons OK and Cancel.
enum class MsgKind { Information, Warning, WarningOkCancel, Error, Question, QuestionOkCancel };

using MessageBoxHandler = std::function<MsgButton(MsgKind, const QString& caption, const QString& text)>;

MsgButton ShowMessageBox(MsgKind kind, const QString& caption, const QString& text);
inline void ShowMessage(const QString& text) { ShowMessageBox(MsgKind::Information, QString(), text); }
// Replaces the handler (nullptr restores the real boxes); answers the old one.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler h);

}  // namespace korvantis::platform::ui
