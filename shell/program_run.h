#pragma once
// The program from its splash window to the end of its message loop: the
// main window made and started, signals closing it as its close box does,
// and the end of the program when it has closed.
#include <QString>
#include <QStringList>
#include <functional>

#include "shell/layer.h"

namespace korvantis::shell {

class MainWindow;

// Runs the program on the application object already made; answers the
// message loop's exit code.  capacity and variant as MainWindow takes them,
// arguments is the command line with the program name first; shown runs
// once the main window is on screen, before the message loop (tests open
// tool windows with it).  A program folder that another running program
// holds is refused with a message box, and the answer is then 1.
int RunProgram(int capacity, const QString& variant, const QStringList& arguments,
               const std::function<void(MainWindow&)>& shown = {});

}  // namespace korvantis::shell
