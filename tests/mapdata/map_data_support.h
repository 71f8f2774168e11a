#pragma once
// A recording host for the map-data loaders, a program folder and a current
// folder of their own, and the map tables to fill.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <cmath>
#include <memory>

#include "display/map_tables.h"
#include "mapdata/map_files.h"
#include "platform/programdir.h"
#include "tests/qt_printers.h"

struct RecordingMapHost : MapDataHost {
    QStringList lines;
    QStringList boxes;
    void AddInfoLine(const QString& line) override { lines << line; }
    void Warn(const QString& text) override { boxes << text; }
};

inline QByteArray MapFixture(const char* name)
{
    QFile f(QStringLiteral(KV_FIXTURES "/mapdata/") + QLatin1String(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
}

inline double Deg(double rad) { return rad / 3.14159265358979323846 * 180.0; }
inline bool IsPenUp(const GeoPoint& p) { return p.Lon == 0 && p.Lat == 0; }

class MapFolders : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(program.isValid());
        ASSERT_TRUE(current.isValid());
        dir = program.path() + QLatin1Char('/');
        SetProgramDir(dir);
        oldCurrent = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(current.path()));
        tables = std::make_unique<MapTables>();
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
    QString Lines() const { return host.lines.join(QLatin1Char('|')); }

    QTemporaryDir program;
    QTemporaryDir current;
    QString dir;
    QString oldCurrent;
    RecordingMapHost host;
    std::unique_ptr<MapTables> tables;
};
