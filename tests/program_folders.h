#pragma once
// A program folder and a current folder of their own for one test, so it
// sees only the files it writes, and the test fixtures' files.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "platform/programdir.h"

using namespace korvantis::platform;

// The bytes of tests/fixtures/<folder>/<name>.
inline QByteArray FixtureFileBytes(const char* folder, const char* name)
{
    QFile f(QStringLiteral(KV_FIXTURES "/") + QLatin1String(folder) + QLatin1Char('/') + QLatin1String(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << folder << "/" << name;
    return f.readAll();
}

class ProgramFolders : public ::testing::Test {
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
};
