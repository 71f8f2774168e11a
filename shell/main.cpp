#include <QApplication>

#include "platform/programdir.h"
#include "shell/close_signals.h"
#include "shell/main_window.h"
#include "shell/splash_window.h"

#ifndef KORVANTIS_CAPACITY
#define KORVANTIS_CAPACITY 256
#endif
#ifndef KORVANTIS_VARIANT
#define KORVANTIS_VARIANT "small"
#endif

// The one place where the capacity of the aircraft table is chosen.
constexpr int kPlaneCapacity = KORVANTIS_CAPACITY;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Korvantis"));
    std::unique_ptr<MainWindow> form;
    // A signal closes the main window as its close box does; one that comes
    // before the window is up closes it once start-up is done.
    bool closeAsked = false;
    CloseOnSignals onSignals([&] {
        if (form && form->isVisible())
            form->close();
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
        QApplication::setApplicationDisplayName(QStringLiteral("Korvantis"));
        form = std::make_unique<MainWindow>(kPlaneCapacity, QStringLiteral(KORVANTIS_VARIANT));
        form->Arguments = app.arguments();
        form->RunStartup();
        form->show();
    }
    // The program ends with its main window, whatever else is open.
    QObject::connect(form.get(), &MainWindow::closed, &app, &QApplication::quit, Qt::QueuedConnection);
    if (closeAsked)
        QMetaObject::invokeMethod(form.get(), [&form] { form->close(); }, Qt::QueuedConnection);
    return app.exec();
}
