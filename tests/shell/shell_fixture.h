#pragma once
// A main window started in a temporary program folder, with its message
// boxes recorded instead of shown.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "platform/ui/message_box.h"
#include "platform/programdir.h"
#include "tests/shell/main_window_access.h"

using namespace korvantis::platform;
using namespace korvantis::platform::ui;

class ShellFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        dir = tmp.path() + QLatin1Char('/');
        SetProgramDir(dir);
        old = SetMessageBoxHandler([this](MsgKind, const QString&, const QString& text) {
            boxes << text;
            return MsgButton::Ok;
        });
    }
    void TearDown() override
    {
        SetMessageBoxHandler(old);
        SetProgramDir(QString());
    }

    // Creates the window and runs its start-up with these switches.
    std::unique_ptr<MainWindow> Start(QStringList args = {})
    {
        auto f = std::make_unique<MainWindow>(256, QStringLiteral("small"));
        args.prepend(QStringLiteral("korvantis"));
        f->Arguments = args;
        f->RunStartup();
        return f;
    }
    QByteArray InitText()
    {
        QFile f(dir + QStringLiteral("initfile.txt"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir tmp;
    QString dir;
    QStringList boxes;
    MessageBoxHandler old;
};
