// The map-data fuzz targets' corpora (tests/fixtures/fuzz/fuzz_<loader>/),
// replayed in the normal suite with what the targets check.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <map>
#include <string>

#include "tests/fuzz/map_data_checks.h"

namespace {

// Maps each regular file name in the target's corpus folder to its bytes, in name order; a file
// that fails to open is left out.
std::map<std::string, QByteArray> Corpus(const char* target)
{
    std::map<std::string, QByteArray> out;
    const QDir dir(QStringLiteral(KV_FIXTURES "/fuzz/") + QLatin1String(target));
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(name));
        if (f.open(QIODevice::ReadOnly)) out[name.toStdString()] = f.readAll();
    }
    return out;
}

class MapLoaderCorpus : public ::testing::TestWithParam<const char*> {
protected:
    // Resets the program folder after each parameter, so the next loader starts from none.
    void TearDown() override { SetProgramDir(QString()); }
};

} // namespace

TEST_P(MapLoaderCorpus, EveryFileKeepsTheTablesSound)
{
    const auto corpus = Corpus(GetParam());
    ASSERT_GE(corpus.size(), 3u) << "the corpus of " << GetParam() << " is missing";
    fuzz::MapLoaderWorld world;
    // Check answers an empty string for a sound file; any other answer is printed with the file's
    // name.
    for (const auto& [name, data] : corpus) EXPECT_EQ(world.Check(GetParam(), data), "") << name;
    // And the empty file.
    EXPECT_EQ(world.Check(GetParam(), QByteArray()), "");
}

// One instance per target; each name is also the name of its corpus folder.
INSTANTIATE_TEST_SUITE_P(Loaders, MapLoaderCorpus,
                         ::testing::Values("fuzz_polyline_map", "fuzz_border_map", "fuzz_towns", "fuzz_airports",
                                           "fuzz_ats_routes", "fuzz_radar_sites", "fuzz_gpx"));
