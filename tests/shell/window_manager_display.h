#pragma once
// A private X display with a window manager, for the tests of what a user
// meets under a real desktop: Xvfb on a display number of its own and
// openbox on it, both ended with the object.  The program runs on it as a
// child process; xdotool and wmctrl act as the user and read the windows.
//
//   WindowManagerDisplay x;
//   if (!x.Ready()) GTEST_SKIP() << x.Why();
//   QProcess p; p.setProcessEnvironment(x.Environment(home)); ...
//   const QString id = x.WaitForWindow("Korvantis  (small)");
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QThread>
#include <memory>

class WindowManagerDisplay {
public:
    WindowManagerDisplay()
    {
        for (const char* tool : {"Xvfb", "openbox", "xdotool", "wmctrl", "xprop", "xwininfo"}) {
            if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty()) {
                why_ = QStringLiteral("%1 is not installed (scripts/install-deps installs it)").arg(QLatin1String(tool));
                return;
            }
        }
        // Xvfb picks a free display number itself and tells it on stdout.
        server_ = std::make_unique<QProcess>();
        server_->setProcessChannelMode(QProcess::SeparateChannels);
        server_->start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                                QStringLiteral("0"), QStringLiteral("1600x1200x24"),
                                                QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        if (!server_->waitForStarted(5000)) {
            why_ = QStringLiteral("Xvfb does not start");
            return;
        }
        QElapsedTimer t;
        t.start();
        QByteArray number;
        while (!number.contains('\n') && t.elapsed() < 10000 && server_->state() == QProcess::Running) {
            server_->waitForReadyRead(200);
            number += server_->readAllStandardOutput();
        }
        if (!number.contains('\n')) {
            why_ = QStringLiteral("Xvfb gives no display: ") + QString::fromLocal8Bit(server_->readAllStandardError());
            return;
        }
        display_ = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
        wm_ = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display_);
        wm_->setProcessEnvironment(env);
        wm_->setProcessChannelMode(QProcess::MergedChannels);
        wm_->start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        if (!wm_->waitForStarted(5000)) {
            why_ = QStringLiteral("openbox does not start");
            return;
        }
        // The window manager is up once it answers as one.
        t.restart();
        while (t.elapsed() < 10000) {
            if (Run(QStringLiteral("wmctrl"), {QStringLiteral("-m")}).contains("Openbox")) {
                ready_ = true;
                return;
            }
            QThread::msleep(100);
        }
        why_ = QStringLiteral("openbox does not take the display");
    }

    ~WindowManagerDisplay()
    {
        for (auto* p : {wm_.get(), server_.get()}) {
            if (p && p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(3000)) {
                    p->kill();
                    p->waitForFinished(3000);
                }
            }
        }
    }

    bool Ready() const { return ready_; }
    const QString& Why() const { return why_; }
    const QString& Display() const { return display_; }

    // The environment of a program run on this display with home as its folder.
    QProcessEnvironment Environment(const QString& home) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display_);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("KORVANTIS_HOME"), home);
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        // The leak checker of a sanitizer build knows what the X and D-Bus
        // libraries keep to the end, as in the test program itself.
        env.insert(QStringLiteral("LSAN_OPTIONS"), QStringLiteral("use_tls=0:suppressions=" KV_FIXTURES "/../lsan.supp"));
        return env;
    }

    // Runs a tool on the display, bounded in time; answers its output.
    QByteArray Run(const QString& program, const QStringList& args, int msecs = 5000) const
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display_);
        p.setProcessEnvironment(env);
        p.start(program, args);
        if (!p.waitForFinished(msecs)) {
            p.kill();
            p.waitForFinished(1000);
        }
        return p.readAllStandardOutput();
    }

    // The id of the visible window whose title is exactly title, once it is
    // there (empty after msecs).
    QString WaitForWindow(const QString& title, int msecs = 60000) const
    {
        QElapsedTimer t;
        t.start();
        do {
            const QByteArray out = Run(QStringLiteral("xdotool"),
                                       {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                        QLatin1Char('^') + QRegularExpressionEscaped(title) + QLatin1Char('$')});
            const QList<QByteArray> ids = out.trimmed().split('\n');
            if (!ids.isEmpty() && !ids.first().isEmpty())
                return QString::fromLatin1(ids.first());
            QThread::msleep(100);
        } while (t.elapsed() < msecs);
        return QString();
    }

    // The title of a window.
    QString Title(const QString& id) const
    {
        return QString::fromUtf8(Run(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), id}).trimmed());
    }

    // Where the window manager's frame of the window stands on the screen
    // (the window's own place less the frame's left and top edges).
    QPoint FramePosition(const QString& id) const
    {
        const QPoint inner = InnerPosition(id);
        const QList<QByteArray> extents = FrameExtents(id);
        const int left = extents.size() == 4 ? extents[0].toInt() : 0;
        const int top = extents.size() == 4 ? extents[2].toInt() : 0;
        return inner - QPoint(left, top);
    }

    // The window's own (inner) top left corner on the screen.
    QPoint InnerPosition(const QString& id) const
    {
        const QByteArray out = Run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id});
        QPoint p(-1, -1);
        for (const QByteArray& raw : out.split('\n')) {
            const QByteArray line = raw.trimmed();
            const QByteArray value = line.mid(line.indexOf(':') + 1).trimmed();
            if (line.startsWith("Absolute upper-left X:"))
                p.setX(value.toInt());
            else if (line.startsWith("Absolute upper-left Y:"))
                p.setY(value.toInt());
        }
        return p;
    }

    // Waits until the window's frame stands at want; answers where it stands.
    QPoint WaitForFrameAt(const QString& id, QPoint want, int msecs = 5000) const
    {
        QElapsedTimer t;
        t.start();
        QPoint at = FramePosition(id);
        while (at != want && t.elapsed() < msecs) {
            QThread::msleep(100);
            at = FramePosition(id);
        }
        return at;
    }

    // Waits until the window manager has placed the window: its frame has
    // stood at one place for half a second; answers where it stands.
    QPoint WaitForFrameSettled(const QString& id, int msecs = 15000) const
    {
        QElapsedTimer t;
        t.start();
        QPoint at = FramePosition(id);
        int still = 0;
        while (still < 5 && t.elapsed() < msecs) {
            QThread::msleep(100);
            const QPoint now = FramePosition(id);
            still = now == at ? still + 1 : 0;
            at = now;
        }
        return at;
    }

    // Activates the window and types the keys one after the other
    // (xdotool's names, blank-separated: "ctrl+w", "alt Right Down Return").
    void Keys(const QString& id, const QString& keys) const
    {
        Run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), id});
        QThread::msleep(200);
        for (const QString& key : keys.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            Run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), key});
            QThread::msleep(150);
        }
    }

    // Asks the window manager to close the window, as its close box does.
    void CloseThroughWindowManager(const QString& id) const
    {
        Run(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"), id});
    }

private:
    static QString QRegularExpressionEscaped(const QString& s)
    {
        QString out;
        for (QChar c : s) {
            if (QStringLiteral("\\^$.|?*+()[]{}").contains(c))
                out += QLatin1Char('\\');
            out += c;
        }
        return out;
    }

    // _NET_FRAME_EXTENTS: left, right, top, bottom.
    QList<QByteArray> FrameExtents(const QString& id) const
    {
        const QByteArray out = Run(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("_NET_FRAME_EXTENTS")});
        const qsizetype eq = out.indexOf('=');
        if (eq < 0)
            return {};
        QList<QByteArray> parts = out.mid(eq + 1).split(',');
        for (QByteArray& p : parts)
            p = p.trimmed();
        return parts;
    }

    std::unique_ptr<QProcess> server_;
    std::unique_ptr<QProcess> wm_;
    QString display_;
    QString why_;
    bool ready_ = false;
};
