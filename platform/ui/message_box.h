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

// The program is ending without anyone there to answer (a signal): every
// box or dialog waiting for an answer is closed as its Escape key closes it,
// and every box after this is answered the same way at once, unshown
// (Cancel where the box has it, No for a question, else OK).
void EndMessageBoxes();
// Boxes are shown again (the next run in the same process).
void AllowMessageBoxes();
bool MessageBoxesEnded();

}  // namespace korvantis::platform::ui
