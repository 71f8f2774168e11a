#pragma once
// A recording host for the data-file loaders, and a program folder and a
// current folder of their own, so a test sees only the files it writes.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include "aircraftdata/data_file_host.h"
#include "platform/programdir.h"
#include "tests/qt_printers.h"

struct RecordingDataHost : DataFileHost {
    QStringList lines;
    QStringList boxes;
    void AddInfoLine(const QString& line) override { lines << line; }
    void Warn(const QString& text) override { boxes << text; }
};

inline QByteArray FixtureBytes(const char* name)
{
    QFile f(QStringLiteral(KV_FIXTURES "/aircraftdata/") + QLatin1String(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
}

class DataFolders : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(program.isValid());
        ASSERT_TRUE(current.isValid());
        dir = program.path() + QLatin1Char('/');
        SetProgramDir(dir);
        oldCurrent = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(current.path()));
    }
    void TearDown() override
    {
        QDir::setCurrent(oldCurrent);
        SetProgramDir(QString());
    }
    // Writes a file below the program folder (or below the current folder).
    void Put(const QString& relative, const QByteArray& bytes, bool inCurrent = false)
    {
        const QString base = inCurrent ? current.path() + QLatin1Char('/') : dir;
        QDir().mkpath(QFileInfo(base + relative).absolutePath());
        QFile f(base + relative);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    QTemporaryDir program;
    QTemporaryDir current;
    QString dir;
    QString oldCurrent;
    RecordingDataHost host;
};
