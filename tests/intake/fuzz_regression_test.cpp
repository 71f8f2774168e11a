// Inputs the fuzzers once found problems with, replayed in the normal suite.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "tests/fuzz/fuzz_intake.h"

namespace {

void ReplayAll(const char* target, int source)
{
    const QDir dir(QStringLiteral(KV_FIXTURES "/fuzz/") + QLatin1String(target));
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        const QByteArray data = f.readAll();
        SCOPED_TRACE(name.toStdString());
        fuzz::Run(reinterpret_cast<const uint8_t*>(data.constData()), static_cast<size_t>(data.size()), source);
    }
}

TEST(FuzzRegressions, DecoderPortIntake) { ReplayAll("fuzz_port_intake", 0); }
TEST(FuzzRegressions, NetworkIntake) { ReplayAll("fuzz_net_intake", 1); }

// A short stream of every kind still goes through without trouble (and the
// replay above has something to chew on even before any finding).
TEST(FuzzRegressions, MixedGarbage)
{
    QByteArray data("\x67\x13", 2);
    for (int i = 0; i < 4000; ++i)
        data += static_cast<char>((i * 7919) >> 3);
    data += "*8D4840D6202CC371C32CE0576098;@000000B71B008D4840D6202CC371C32CE0576098;\x1A\x33";
    for (int source : {0, 1})
        fuzz::Run(reinterpret_cast<const uint8_t*>(data.constData()), static_cast<size_t>(data.size()), source);
    SUCCEED();
}

} // namespace
