// Writes the seed corpora of the fuzz targets: streams of every downlink
// format in each stream format, made by the project's frame builder.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <cstdio>

#include "tests/shell/main_window_access.h"
#include "sim/frame_builder.h"

namespace {

void Write(const QString& dir, const QString& name, const QByteArray& data)
{
    QDir().mkpath(dir);
    QFile f(dir + QLatin1Char('/') + name);
    if (f.open(QIODevice::WriteOnly))
        f.write(data);
}

QList<sim::Frame> MixedFrames()
{
    const uint8_t me[7] = {0x58, 0xC3, 0x82, 0xD6, 0x90, 0xC8, 0xAC};
    const uint8_t id[7] = {0x20, 0x2C, 0xC3, 0x71, 0xC3, 0x2C, 0xE0};
    const uint8_t mb[7] = {0x20, 0x2C, 0xC3, 0x71, 0xC3, 0x2C, 0xE0};
    const uint8_t body[11] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    QList<sim::Frame> f;
    for (uint32_t a : {0x4840D6u, 0x3C6586u, 0x400F2Bu}) {
        f << sim::Df11(a, 5) << sim::Df17(a, 5, me) << sim::Df17(a, 5, id) << sim::Df0(a, 35000)
          << sim::Df4(a, 0, 12000) << sim::Df5(a, 0, 07700) << sim::Df16(a, 3000, me) << sim::Df18(a, 0, me)
          << sim::Df19(a, 0, me) << sim::Df20(a, 0, 24000, mb) << sim::Df21(a, 0, 01200, mb)
          << sim::Df24(a, body) << sim::Df11(a, 5, 3);
    }
    f << sim::StatusFrame(500, 700, 1, 2, 0, 100, 3);
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_seeds <corpus-root>\n");
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    const QList<sim::Frame> frames = MixedFrames();
    QByteArray text, tagged, binary;
    uint64_t t = 1000;
    for (const sim::Frame& fr : frames) {
        const bool lf = sim::IsLong(fr);
        text += sim::TextLine(fr, lf);
        tagged += sim::TaggedLine(fr, lf, t);
        binary += sim::BinaryRecord(fr, lf, t, 0x40);
        t += 120000;
    }
    for (const char* target : {"fuzz_port_intake", "fuzz_net_intake"}) {
        const QString dir = root + QLatin1Char('/') + QLatin1String(target);
        // First byte: options (bit 0 binary, bit 1 time tags, ...); second: chunking.
        Write(dir, QStringLiteral("text"), QByteArray("\x20\x07", 2) + text);
        Write(dir, QStringLiteral("tagged"), QByteArray("\x62\x11", 2) + tagged);
        Write(dir, QStringLiteral("binary"), QByteArray("\x25\x33", 2) + binary);
        Write(dir, QStringLiteral("binary-tagged"), QByteArray("\xA7\x05", 2) + binary);
    }
    // The settings writer's own output, with a few options on and off.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    {
        MainWindow form(256, QStringLiteral("small"));
        const QString dir = root + QStringLiteral("/fuzz_settings");
        Write(dir, QStringLiteral("defaults"), form.Settings().Render(QStringLiteral("2026/12/16")));
        form.Core().intake.ListAllFrames = true;
        form.Core().intake.FullScreen = true;
        Write(dir, QStringLiteral("options"), form.Settings().Render(QStringLiteral("16.12.2026")));
    }
    const QString cl = root + QStringLiteral("/fuzz_command_line");
    Write(cl, QStringLiteral("all"), QByteArray("/A\0/C\0/E\0/L\0/M\0/R\0/S\0/T\0/U", 26));
    Write(cl, QStringLiteral("mixed"), QByteArray("/a\0-L\0/SR\0x\0/", 13));
    return 0;
}
