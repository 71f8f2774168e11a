#pragma once
// A recording host for the map-data loaders, a program folder and a current
// folder of their own (tests/program_folders.h), and the map tables to fill.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <cmath>
#include <memory>

#include "display/map_tables.h"
#include "mapdata/map_files.h"
#include "tests/program_folders.h"
#include "tests/recording_info_sink.h"
#include "tests/qt_printers.h"

using namespace korvantis::display;
using namespace korvantis::mapdata;

// The info lines are in lines.
struct RecordingMapHost : testsupport::RecordingInfoSink, MapDataHost {
    RecordingMapHost() : MapDataHost(static_cast<InfoSink&>(*this)) {}
    QStringList boxes;
    void Warn(const QString& text) override { boxes << text; }
};

inline QByteArray MapFixture(const char* name) { return FixtureFileBytes("mapdata", name); }

inline double Deg(double rad) { return rad / 3.14159265358979323846 * 180.0; }
inline bool IsPenUp(const GeoPoint& p) { return p.Lon == 0 && p.Lat == 0; }

class MapFolders : public ProgramFolders {
protected:
    void SetUp() override
    {
        ProgramFolders::SetUp();
        tables = std::make_unique<MapTables>();
    }
    QString Lines() const { return host.lines.join(QLatin1Char('|')); }

    RecordingMapHost host;
    std::unique_ptr<MapTables> tables;
};
