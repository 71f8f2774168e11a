#pragma once
// A recording host for the data-file loaders, and a program folder and a
// current folder of their own, so a test sees only the files it writes.
#include <gtest/gtest.h>

#include <QStringList>

#include "aircraftdata/data_file_host.h"
#include "tests/program_folders.h"
#include "tests/recording_info_sink.h"
#include "tests/qt_printers.h"

using namespace korvantis::aircraftdata;

// The info lines are in lines.
struct RecordingDataHost : testsupport::RecordingInfoSink, DataFileHost {
    RecordingDataHost() : DataFileHost(static_cast<InfoSink&>(*this)) {}
    QStringList boxes;
    void Warn(const QString& text) override { boxes << text; }
};

inline QByteArray FixtureBytes(const char* name) { return FixtureFileBytes("aircraftdata", name); }

class DataFolders : public ProgramFolders {
protected:
    RecordingDataHost host;
};
