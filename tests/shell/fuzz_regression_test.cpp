// Settings files and command lines the fuzzers once found problems with,
// replayed in the normal suite.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/programdir.h"
#include "platform/command_line.h"
#include "tests/shell/main_window_access.h"

namespace {

QList<QByteArray> Inputs(const char* target)
{
    QList<QByteArray> out;
    const QDir dir(QStringLiteral(KV_FIXTURES "/fuzz/") + QLatin1String(target));
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(name));
        if (f.open(QIODevice::ReadOnly))
            out << f.readAll();
    }
    return out;
}

TEST(FuzzRegressions, SettingsFiles)
{
    QTemporaryDir dir;
    SetProgramDir(dir.path());
    MainWindow form(256, QStringLiteral("small"));
    QList<QByteArray> inputs = Inputs("fuzz_settings");
    // Always at least a broken file: binary junk, a line without "=", a huge number.
    static const char junk[] = "\x00\xff\r\r\n=\r\nFormWidth                     = 99999999999999\r\nFormLeft";
    inputs << QByteArray(junk, sizeof junk - 1);
    for (const QByteArray& data : inputs) {
        QFile f(ProgramDir() + QStringLiteral("initfile.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(data);
        f.close();
        form.LoadSettings();
        EXPECT_TRUE(form.Settings().Render(QStringLiteral("x")).startsWith("#Korvantis-InitFile    x"));
    }
    SetProgramDir(QString());
}

TEST(FuzzRegressions, CommandLines)
{
    for (const QByteArray& data : Inputs("fuzz_command_line")) {
        QStringList args{QStringLiteral("korvantis")};
        for (const QByteArray& a : data.split('\0'))
            args << QString::fromLocal8Bit(a);
        EXPECT_EQ(ParseCommandLine(args), ParseCommandLine(args));
    }
    const CommandLineFlags none = ParseCommandLine({QStringLiteral("korvantis"), QString(), QStringLiteral("/")});
    EXPECT_EQ(none, CommandLineFlags{});
}

} // namespace
