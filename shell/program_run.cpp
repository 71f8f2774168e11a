#include "shell/program_run.h"

#include <QApplication>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <csignal>
#include <memory>

#include "platform/programdir.h"
#include "platform/ui/message_box.h"
#include "shell/close_signals.h"
#include "shell/folder_lock.h"
#include "shell/main_window.h"
#include "shell/splash_window.h"

namespace korvantis::shell {

namespace {

// Closes the main window once the event loop is back at its outermost level:
// a box or dialog that was open has given back control by then, so the
// close does not run inside the code that opened it.  A loop that stays
// nested (some other wait) is waited for a few seconds at most.
void CloseWhenOutermost(QPointer<MainWindow> form, int triesLeft = 300)
{
    QTimer::singleShot(triesLeft == 300 ? 0 : 10, qApp, [form, triesLeft] {
        if (!form)
            return;
        if (QThread::currentThread()->loopLevel() > 1 && triesLeft > 0) {
            EndMessageBoxes();
            CloseWhenOutermost(form, triesLeft - 1);
            return;
        }
        form->close();
    });
}

}  // namespace

int RunProgram(int capacity, const QString& variant, const QStringList& arguments,
               const std::function<void(MainWindow&)>& shown)
{
    // A file size limit (ulimit -f) is a full disk to the program: a write
    // past it fails and is told as any failed write is, instead of the
    // signal ending the program in the middle of its close.
    std::signal(SIGXFSZ, SIG_IGN);
    // A folder in use by another running program is refused before anything
    // of it is read or written.
    const FolderLock lock(ProgramDir());
    if (lock.HeldByAnother()) {
        ShowMessageBox(MsgKind::Error, QString(), lock.RefusalText());
        return 1;
    }
    std::unique_ptr<MainWindow> form;
    // A signal closes the main window as its close box does; one that comes
    // before the window is up closes it once start-up is done.  A box that
    // waits for an answer (at start-up, or the close's own) is closed, and
    // later ones are not shown: nobody may be there to press OK.
    bool closeAsked = false;
    CloseOnSignals onSignals([&] {
        EndMessageBoxes();
        if (form && form->isVisible())
            CloseWhenOutermost(form.get());
        else
            closeAsked = true;
    });
    {
        // The splash window shows while the windows are made and goes on
        // every path out of this block.
        SplashWindow splash;
        splash.show();
        splash.raise();
        splash.repaint();
        QApplication::processEvents();
        form = std::make_unique<MainWindow>(capacity, variant);
        form->Arguments = arguments;
        form->RunStartup();
        form->show();
    }
    // The program ends with its main window, whatever else is open.  The
    // message loop is left directly: QCoreApplication::quit would first
    // close every other visible window and give up at the first tool window
    // whose close box only hides it, leaving the process running.
    QObject::connect(
        form.get(), &MainWindow::closed, qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    if (shown)
        shown(*form);
    if (closeAsked)
        QMetaObject::invokeMethod(form.get(), [&form] { form->close(); }, Qt::QueuedConnection);
    const int code = QApplication::exec();
    // The tool windows go with the features that own them, the main window last.
    form.reset();
    AllowMessageBoxes();
    return code;
}

}  // namespace korvantis::shell
