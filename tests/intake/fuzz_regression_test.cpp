// The intake fuzz targets' corpus (tests/fixtures/fuzz/<target>/, made by
// tests/fuzz/make_seeds and grown by findings), replayed in the normal
// suite: no input may crash, and the bookkeeping the targets check must
// hold for each (frames put into the ring = taken by the decoder + still
// waiting, ring indexes in range, no undecoded frame overwritten, every
// frame listed once when listing is on).  Some inputs have a known outcome
// besides.
#include <gtest/gtest.h>

#include "tests/qt_printers.h"

#include <QDir>
#include <QFile>
#include <map>
#include <string>

#include "tests/fuzz/fuzz_intake.h"

namespace {

struct Input {
    std::string name;
    QByteArray data;
};

std::vector<Input> Corpus(const char* target)
{
    std::vector<Input> out;
    const QDir dir(QStringLiteral(KV_FIXTURES "/fuzz/") + QLatin1String(target));
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
        if (name.startsWith(QLatin1Char('.')))
            continue;
        QFile f(dir.filePath(name));
        if (f.open(QIODevice::ReadOnly))
            out.push_back({name.toStdString(), f.readAll()});
    }
    return out;
}

fuzz::Outcome Replay(const QByteArray& data, int source)
{
    return fuzz::Run(reinterpret_cast<const uint8_t*>(data.constData()), static_cast<size_t>(data.size()), source);
}

// The seed streams: 39 frames of every downlink format from three aircraft
// and a status frame last, in the format the options ask for.  The text
// splitting leaves the last frame waiting for more bytes (it needs more than
// 42 in the buffer).  The DF11 replies with interrogator code 3 (one per
// aircraft) fail: a code counts only once seen more than three times.
constexpr long kSeedFrames = 40;
constexpr int kSeedBad = 3;

void ReplayAll(const char* target, int source)
{
    const std::vector<Input> corpus = Corpus(target);
    ASSERT_GE(corpus.size(), 10u) << "the corpus of " << target << " is missing";
    std::map<std::string, fuzz::Outcome> outcome;
    for (const Input& in : corpus) {
        SCOPED_TRACE(in.name);
        const fuzz::Outcome o = Replay(in.data, source);
        EXPECT_EQ(fuzz::Check(o), "");
        outcome[in.name] = o;
    }

    // Whole streams: every frame reaches the ring and the decoder (the
    // status frame is counted out again on the decoder port).
    for (const char* name : {"text", "tagged", "text-listed", "binary", "binary-tagged", "binary-listed-logged"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(outcome.count(name));
        const fuzz::Outcome& o = outcome[name];
        const bool text = QByteArray(name).startsWith("t");
        const long frames = text ? kSeedFrames - 1 : kSeedFrames;
        EXPECT_EQ(o.put, frames);
        EXPECT_EQ(o.taken, frames);
        EXPECT_EQ(o.left, 0);
        EXPECT_EQ(o.badFrameCount, kSeedBad);
        EXPECT_EQ(o.frameCount, text || source == 1 ? frames : frames - 1);
        EXPECT_EQ(o.inUse, 3);
    }
    // Listing every frame lists each exactly once.
    EXPECT_EQ(outcome["text-listed"].listed, kSeedFrames - 1);
    EXPECT_EQ(outcome["binary-listed-logged"].listed, kSeedFrames);

    // The binary stream read as text, and the text read as binary, give
    // no frames at all.
    EXPECT_EQ(outcome["binary-as-text"].put, 0);
    EXPECT_EQ(outcome["text-as-binary"].put, 0);

    // Damage: the good frames behind it still come through.
    EXPECT_GE(outcome["text-damaged"].put, 10);
    EXPECT_GE(outcome["text-damaged"].badFrameCount, 2);   // a bad digit, a flipped bit
    EXPECT_GE(outcome["text-overlong"].put, 5);
    EXPECT_GE(outcome["esc-runs"].put, 5);

    // The status frames that end the pass on the decoder port make frames
    // wait until the ring is full; from the network they are frames like
    // any other and nothing waits.
    const fuzz::Outcome& fill = outcome["ring-fill"];
    EXPECT_EQ(fill.put, 3000);
    if (source == 0) {
        EXPECT_EQ(fill.peak, kFrameRingSize - 1);
        EXPECT_GT(fill.left, 0);
        EXPECT_EQ(fill.frameCount, 3000 - fill.taken);   // status frames are no frames
    } else {
        EXPECT_LT(fill.peak, 20);
        EXPECT_EQ(fill.left, 0);
        EXPECT_EQ(fill.frameCount, 3000);
    }
}

TEST(FuzzRegressions, DecoderPortIntake) { ReplayAll("fuzz_port_intake", 0); }
TEST(FuzzRegressions, NetworkIntake) { ReplayAll("fuzz_net_intake", 1); }

// The bookkeeping check itself catches what it is there for.
TEST(FuzzRegressions, CheckReportsBrokenBookkeeping)
{
    fuzz::Outcome good;
    good.put = 10;
    good.taken = 7;
    good.left = 3;
    good.ringCount = 3;
    good.frameCount = 9;
    good.capacity = 256;
    good.maxPlaneIndex = 4;
    good.inUse = 5;
    EXPECT_EQ(fuzz::Check(good), "");

    fuzz::Outcome lost = good;
    lost.taken = 6;
    EXPECT_NE(fuzz::Check(lost).find("frames put 10 != taken 6 + left 3"), std::string::npos);
    fuzz::Outcome index = good;
    index.ringCount = kFrameRingSize;
    EXPECT_NE(fuzz::Check(index).find("ring count out of range"), std::string::npos);
    fuzz::Outcome over = good;
    over.overflows = 1;
    EXPECT_NE(fuzz::Check(over).find("overwritten"), std::string::npos);
    fuzz::Outcome listed = good;
    listed.listing = true;
    listed.listed = 9;
    EXPECT_NE(fuzz::Check(listed).find("frames listed 9 != put 10"), std::string::npos);
    fuzz::Outcome counted = good;
    counted.frameCount = 11;
    EXPECT_NE(fuzz::Check(counted).find("frame count"), std::string::npos);
    // Rejected frames count as frames: two of them allow two more.
    fuzz::Outcome rejected = good;
    rejected.rejected = 2;
    rejected.badFrameCount = 2;
    rejected.frameCount = 11;
    EXPECT_EQ(fuzz::Check(rejected), "");
    rejected.frameCount = 12;
    EXPECT_EQ(fuzz::Check(rejected), "");
    rejected.frameCount = 13;
    EXPECT_NE(fuzz::Check(rejected).find("frame count 13 outside 0..12"), std::string::npos);
    // A rejected frame left out of the frames: more bad frames than frames.
    fuzz::Outcome outnumbered = good;
    outnumbered.rejected = 10;
    outnumbered.badFrameCount = 10;
    outnumbered.frameCount = 9;
    EXPECT_NE(fuzz::Check(outnumbered).find("bad frames 10 above frames 9"), std::string::npos);
    fuzz::Outcome table = good;
    table.maxPlaneIndex = 256;
    EXPECT_NE(fuzz::Check(table).find("capacity"), std::string::npos);
}

} // namespace
