// Writes the corpora of the fuzz targets, one folder per target under the
// given root: streams of every downlink format in each stream format, made
// by the project's frame builder; the same damaged in the ways a line or a
// box damages them; the settings writer's own output and broken settings
// files; command lines.  Everything is made from fixed seeds, so the files
// come out the same each time; tests/fixtures/fuzz/ holds them, and the
// test suite replays them.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <cstdio>

#include "shell/main_window.h"
#include "sim/frame_builder.h"

using namespace korvantis::shell;
namespace sim = korvantis::sim;

namespace {

void Write(const QString& dir, const QString& name, const QByteArray& data)
{
    QDir().mkpath(dir);
    QFile f(dir + QLatin1Char('/') + name);
    if (f.open(QIODevice::WriteOnly))
        f.write(data);
}

// A small fixed generator, so the files do not depend on the library's.
struct Lcg {
    uint32_t s;
    uint8_t Next()
    {
        s = s * 1103515245u + 12345u;
        return static_cast<uint8_t>(s >> 16);
    }
};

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

struct Streams {
    QByteArray text, tagged, binary;
};

Streams Encode(const QList<sim::Frame>& frames)
{
    Streams s;
    uint64_t t = 1000;
    for (const sim::Frame& fr : frames) {
        const bool lf = sim::IsLong(fr);
        s.text += sim::TextLine(fr, lf);
        s.tagged += sim::TaggedLine(fr, lf, t);
        s.binary += sim::BinaryRecord(fr, lf, t, 0x40);
        t += 120000;
    }
    return s;
}

QByteArray Options(uint8_t opts, uint8_t chunks) { return QByteArray(1, char(opts)) + char(chunks); }

// Text frames damaged as a noisy line does: a bad digit, the ";" missing
// or early, a body cut short, a bad time tag, a flipped bit, line ends.
QByteArray DamagedText(const Streams& good)
{
    QByteArray d;
    d += "*8D4840D6202CC371C32CE057609G;";            // not a hex digit
    d += "*8D4840D6202CC371C32CE0576098";             // no ";"
    d += "*5D4840D6;";                                // cut short
    d += "*8D4840D6202CC3;71C32CE0576098;";           // ";" too early
    d += "@00000000GGGG8D4840D6202CC371C32CE0576098;"; // bad time tag
    d += "*8d4840d6202cc371c32ce0576098;";            // lower case
    d += "*8D4840D6202CC371C32CE0576099;";            // one bit flipped: CRC fail
    d += "\r\n\r\n;;;;****@@@@\n";
    d += good.text.left(300);
    d += "*02E197B00000*";
    d += good.tagged.mid(100, 400);
    return d;
}

// Lines far longer than any frame, and runs of start characters.
QByteArray Overlong(const Streams& good)
{
    QByteArray d = "*";
    for (int i = 0; i < 3000; ++i)
        d += "0123456789ABCDEF"[i % 16];
    d += QByteArray(2000, '*');
    d += QByteArray(500, '@');
    d += QByteArray(4000, 'F');
    d += good.text.left(160);
    return d;
}

QByteArray Garbage(uint32_t seed, int n)
{
    Lcg g{seed};
    QByteArray d;
    for (int i = 0; i < n; ++i)
        d += static_cast<char>(g.Next());
    return d;
}

// $1A runs of every length, records cut off, a record broken by a new
// $1A, unknown record types, doubled $1A inside a record, a lone $1A last.
QByteArray EscRuns(const Streams& good)
{
    QByteArray d;
    for (int n = 1; n <= 9; ++n)
        d += QByteArray(n, '\x1A') + "2";
    d += QByteArray("\x1A" "2\x00\x00\x00", 5);                  // cut off
    d += QByteArray("\x1A" "3\x1A\x1A\x1A\x1A\x1A\x1A\x1A", 9);  // all doubled
    d += QByteArray("\x1A" "3\x00\x00\x01\x02\x1A" "2", 8);       // broken by a new record
    d += QByteArray("\x1A" "1\x1A" "4\x1A" "5\x1A" "z", 8);       // other types
    d += good.binary.left(200);
    d += QByteArray(33, '\x1A');
    d += good.binary.mid(200, 300);
    d += '\x1A';
    return d;
}

// Status frames that each end the decoder's pass: on the decoder port one
// is decoded per tick while about two come in, so frames wait in the ring
// until it is full.
QList<sim::Frame> RingFillers()
{
    QList<sim::Frame> f;
    for (int i = 0; i < 3000; ++i)
        f << sim::StatusFrame(500, 700, 0, 0, 2, static_cast<uint16_t>(i), 0);
    return f;
}

void WriteIntake(const QString& root)
{
    const Streams good = Encode(MixedFrames());
    const Streams fill = Encode(RingFillers());
    for (const char* target : {"fuzz_port_intake", "fuzz_net_intake"}) {
        const QString dir = root + QLatin1Char('/') + QLatin1String(target);
        // Whole streams in the format the options ask for.
        Write(dir, QStringLiteral("text"), Options(0x20, 0x07) + good.text);
        Write(dir, QStringLiteral("tagged"), Options(0x62, 0x11) + good.tagged);
        Write(dir, QStringLiteral("binary"), Options(0x25, 0x33) + good.binary);
        Write(dir, QStringLiteral("binary-tagged"), Options(0xA7, 0x05) + good.binary);
        Write(dir, QStringLiteral("text-listed"), Options(0x10, 0x21) + good.text);
        Write(dir, QStringLiteral("binary-listed-logged"), Options(0x51, 0x42) + good.binary);
        // A stream in the other format than the options say.
        Write(dir, QStringLiteral("binary-as-text"), Options(0x10, 0x09) + good.binary);
        Write(dir, QStringLiteral("text-as-binary"), Options(0x11, 0x0A) + good.text);
        // Damage.
        Write(dir, QStringLiteral("text-damaged"), Options(0x72, 0x13) + DamagedText(good));
        Write(dir, QStringLiteral("text-overlong"), Options(0x50, 0x60) + Overlong(good));
        Write(dir, QStringLiteral("garbage-as-text"), Options(0x50, 0x01) + Garbage(7, 3000));
        Write(dir, QStringLiteral("garbage-as-binary"), Options(0x13, 0x02) + Garbage(11, 3000));
        Write(dir, QStringLiteral("esc-runs"), Options(0x13, 0x03) + EscRuns(good));
        // The ring filling up behind status frames that end the pass.
        Write(dir, QStringLiteral("ring-fill"), Options(0x11, 0x78) + fill.binary);
    }
}

void WriteSettings(const QString& root)
{
    const QString dir = root + QStringLiteral("/fuzz_settings");
    MainWindow form(256, QStringLiteral("small"));
    // The writer's own output, with a few options on and off.
    Write(dir, QStringLiteral("defaults"), form.Settings().Render(QStringLiteral("2026/12/16")));
    form.Core().intake.Listing().ListAllFrames = true;
    form.Core().intake.Listing().FullScreen = true;
    Write(dir, QStringLiteral("options"), form.Settings().Render(QStringLiteral("16.12.2026")));
    // Known keys with values that are no numbers, out of range or too long.
    Write(dir, QStringLiteral("bad-values"),
          "FormWidth                     = abc\r\n"
          "FormLeft                      = 99999999999999\r\n"
          "ServerPort                    = x\r\n"
          "CustomBaudRate                = fast\r\n"
          "I2C_Data0                     = 300\r\n"
          "RAWServerPort                 = $FFFFFFFFF\r\n"
          "ClientPort                    = -\r\n"
          "#end of ini-file\r\n");
    // Lines the reader passes over: unknown keys, comments, short lines,
    // lines with no or two "=", a line starting with a blank.
    Write(dir, QStringLiteral("ignored-lines"),
          "#Korvantis-InitFile    2026/12/16\r\n"
          "NoSuchKey                     = 1\r\n"
          "formwidth                     = 100\r\n"
          "FormWidth=1\r\n"
          "FormWidth                     == 640\r\n"
          "FormWidth                       640\r\n"
          " FormWidth                    = 640\r\n"
          "#FormWidth                    = 640\r\n"
          "\r\n=\r\n"
          "#end of ini-file\r\n");
    // Binary junk, NULs, CR-only line ends, no line end at the very end.
    static const char start[] = "\x00\xff\r\r\n=\r\nFormWidth                     = 99999999999999\r\nFormLeft";
    // (The end line first, so the file counts as whole.)
    QByteArray junk = "#end of ini-file\r\n";
    junk += QByteArray(start, sizeof start - 1);
    junk += Garbage(5, 2000);
    Write(dir, QStringLiteral("binary-junk"), junk);
    // One line of a hundred thousand characters, then a good one.
    Write(dir, QStringLiteral("overlong-line"),
          "HtmlPath                      = \"" + QByteArray(100000, 'x') + "\"\r\n" +
              "FormTop                       = 12\r\n"
          "#end of ini-file\r\n");
    // Quotes and blanks in texts.
    Write(dir, QStringLiteral("quotes"),
          "HtmlPath                      = \"/a b\tc\"\r\n"
          "ClientHost                    = \"\r\n"
          "RawPeerHost                   = \"x\"y\"\r\n"
          "ClientHost                    =  \"host with = sign\"\r\n"
          "#end of ini-file\r\n");
}

void WriteCommandLines(const QString& root)
{
    const QString dir = root + QStringLiteral("/fuzz_command_line");
    // NUL between the arguments.
    const auto args = [](std::initializer_list<QByteArray> l) {
        QByteArray out;
        for (const QByteArray& a : l)
            out += a + '\0';
        out.chop(1);
        return out;
    };
    Write(dir, QStringLiteral("all"), args({"/A", "/C", "/E", "/L", "/M", "/R", "/S", "/T", "/U"}));
    Write(dir, QStringLiteral("mixed"), QByteArray("/a\0-L\0/SR\0x\0/", 13));
    Write(dir, QStringLiteral("lower-case"), args({"/a", "/c", "/e", "/l", "/m", "/r", "/s", "/t", "/u"}));
    Write(dir, QStringLiteral("dashes-and-slashes"), args({"-A", "--L", "\\S", "//E", "/ R", "L/", "/"}));
    Write(dir, QStringLiteral("trailing-text"), args({"/Sxyz", "/U=1", "/Tabc/A", "file.txt"}));
    Write(dir, QStringLiteral("repeats"), args({"/L", "/L", "/L", "/E", "/L"}));
    Write(dir, QStringLiteral("empty-args"), QByteArray("\0\0/M\0\0", 6));
    Write(dir, QStringLiteral("non-ascii"), args({"/\xc3\x84", "/\xff", "\xc3\xa9/C", "/C\xc3\xa9", "/\x80L"}));
    Write(dir, QStringLiteral("long-arg"), args({"/R" + QByteArray(10000, 'x'), QByteArray(5000, '/')}));
    Write(dir, QStringLiteral("letters-alone"), args({"A", "C", "E", "L", "M", "R", "S", "T", "U"}));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_seeds <corpus-root>\n");
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    WriteIntake(root);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    WriteSettings(root);
    WriteCommandLines(root);
    return 0;
}
