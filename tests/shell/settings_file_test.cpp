#include <gtest/gtest.h>

#include "tests/qt_printers.h"
#include "tests/recording_info_sink.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/guard.h"
#include "platform/settings_file.h"

using namespace korvantis::platform;

namespace {

// A small table of every kind of row, bound to plain variables.
struct Model {
    int Port = 30003;
    int Width = 1272;
    bool Full = false;
    bool Listing = false;
    QString Host = QStringLiteral("host");
    int Colour = 0x00FFFFFF;
    int Byte = 7;
    InitFile File;

    Model()
    {
        File.AddIntDefault(QStringLiteral("FormWidth"), [this] { return Width; }, [this](int v) { Width = v; },
                           [] { return 999; });
        File.AddFlag(QStringLiteral("FullScreen"), [this] { return Full; }, [this](bool v) { Full = v; });
        File.AddFlag(QStringLiteral("Memo1ListAllFrames"), [this] { return Listing; },
                     [this](bool v) { Listing = v; }, InitFile::IfSet);
        File.Add(QStringLiteral("ColorBack"),
                 [this](const QString& v, const InitFile::Reader& r) { r.Int(v, Colour); },
                 [this](QStringList& l) { l << WriteInitHex8(QStringLiteral("ColorBack"), Colour); });
        File.Add(QStringLiteral("I2C_Data1"),
                 [this](const QString& v, const InitFile::Reader& r) { r.Byte(v, Byte); },
                 [this](QStringList& l) { l << WriteInitHex2(QStringLiteral("I2C_Data1"), Byte); });
        File.AddIntDefault(QStringLiteral("ServerPort"), [this] { return Port; }, [this](int v) { Port = v; },
                           [this] { return Port; });
        File.AddText(QStringLiteral("ClientHost"), [this] { return Host; }, [this](const QString& v) { Host = v; });
    }
};

QString Pad(const char* key, const char* value)
{
    return InitKeyLine(QString::fromLatin1(key), QString::fromLatin1(value));
}

} // namespace

TEST(SettingsFile, WrittenInTableOrderWithHeaderPaddingAndRules)
{
    Model m;
    const QByteArray text = m.File.Render(QStringLiteral("16.12.2026"));
    const QByteArray expected =
        "#Korvantis-InitFile    16.12.2026\r\n"
        "#software-generated, do not edit !\r\n"
        "FormWidth                     = 1272\r\n"
        "FullScreen                    = 0\r\n"
        "ColorBack                     = $00FFFFFF\r\n"
        "I2C_Data1                     = $07\r\n"
        "ServerPort                    = 30003\r\n"
        "ClientHost                    = \"host\"\r\n"
        "#end of ini-file\r\n";
    EXPECT_EQ(text, expected);
    // A switch that is off writes no line; on, it writes "= 1".
    m.Listing = true;
    EXPECT_TRUE(m.File.Render(QString()).contains("Memo1ListAllFrames            = 1\r\n"));
    // A key of 30 characters or more gets no blank.
    EXPECT_EQ(WriteInitInt(QStringLiteral("K23456789012345678901234567890X"), -5),
              QStringLiteral("K23456789012345678901234567890X= -5"));
    EXPECT_EQ(WriteInitHex8(QStringLiteral("C"), 0xFFu).right(9), QStringLiteral("$000000FF"));
}

TEST(SettingsFile, SavedFileReadsBackIntoAFreshState)
{
    QTemporaryDir tmp;
    const QString path = tmp.path() + QStringLiteral("/initfile.txt");
    Model a;
    a.Port = 30100;
    a.Width = 1400;
    a.Full = true;
    a.Listing = true;
    a.Host = QStringLiteral("my host  ");
    a.Colour = 0x00123456;
    a.Byte = 200;
    ASSERT_TRUE(a.File.Save(path, QStringLiteral("x")));
    Model b;
    testsupport::RecordingInfoSink sink;
    QStringList& memo = sink.lines;
    ASSERT_TRUE(b.File.Load(path, sink));
    EXPECT_TRUE(memo.isEmpty()) << memo.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(b.Port, 30100);
    EXPECT_EQ(b.Width, 1400);
    EXPECT_TRUE(b.Full);
    EXPECT_TRUE(b.Listing);
    EXPECT_EQ(b.Host, QStringLiteral("my host  "));   // blanks inside quotes survive
    EXPECT_EQ(b.Colour, 0x00123456);
    EXPECT_EQ(b.Byte, 200);
}

TEST(SettingsFile, ReaderRules)
{
    struct Case {
        QString line;
        int port;           // ServerPort afterwards
        QString memo;       // the error line, if any
    };
    const QString err = QStringLiteral("##error init file:");
    const Case cases[] = {
        {Pad("ServerPort", "30100"), 30100, {}},
        {QStringLiteral("ServerPort=30100"), 30003, {}},                       // 32 characters or fewer
        {QStringLiteral(" ") + Pad("ServerPort", "30100"), 30003, {}},         // starts with a blank
        {QStringLiteral("#") + Pad("ServerPort", "30100"), 30003, {}},         // comment
        {Pad("serverport", "30100"), 30003, {}},                               // keys are case-sensitive
        {Pad("ServerPort", "30100=1"), 30003, {}},                             // two "="
        {Pad("ServerPort", "12a"), 30003, err + QStringLiteral("ServerPort=12a")},
        {Pad("ServerPort", "$7531"), 30001, {}},                               // hexadecimal
        {Pad("ServerPort", "-12"), -12, {}},
        {QStringLiteral("ServerPort\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t= 30200"), 30200, {}},
        {Pad("Unknown", "30100"), 30003, {}},
    };
    for (const Case& c : cases) {
        Model m;
        testsupport::RecordingInfoSink sink;
        QStringList& memo = sink.lines;
        m.File.ApplyLine(c.line, sink);
        EXPECT_EQ(m.Port, c.port) << c.line.toStdString();
        EXPECT_EQ(memo.join(QLatin1Char('|')), c.memo) << c.line.toStdString();
    }
}

TEST(SettingsFile, ParseErrorsFallBackOrKeepTheValue)
{
    Model m;
    testsupport::RecordingInfoSink sink;
    QStringList& memo = sink.lines;
    m.File.ApplyLine(Pad("FormWidth", "abc"), sink);          // fallback of the key
    EXPECT_EQ(m.Width, 999);
    m.File.ApplyLine(Pad("ColorBack", "$GG"), sink);          // kept
    EXPECT_EQ(m.Colour, 0x00FFFFFF);
    m.File.ApplyLine(Pad("I2C_Data1", "$100"), sink);         // outside 0..255: kept
    EXPECT_EQ(m.Byte, 7);
    m.File.ApplyLine(Pad("I2C_Data1", "$FF"), sink);
    EXPECT_EQ(m.Byte, 255);
    EXPECT_EQ(memo.size(), 3);
    // A flag is set exactly by "1".
    m.File.ApplyLine(Pad("FullScreen", "1"), sink);
    EXPECT_TRUE(m.Full);
    m.File.ApplyLine(Pad("FullScreen", "yes"), sink);
    EXPECT_FALSE(m.Full);
    // A text value holding "=" makes its line unreadable.
    m.File.ApplyLine(Pad("ClientHost", "\"a=b\""), sink);
    EXPECT_EQ(m.Host, QStringLiteral("host"));
}

TEST(SettingsFile, AnErrorLineQuotesControlCharactersAsQuestionMarks)
{
    // A lone CR and a BEL in a value that does not parse: the error stays
    // one line of the info list.
    Model m;
    testsupport::RecordingInfoSink sink;
    m.File.ApplyLine(Pad("FormWidth", "12\r\a"), sink);
    ASSERT_EQ(sink.lines.size(), 1);
    EXPECT_TRUE(sink.lines[0].startsWith(QStringLiteral("##error init file:FormWidth"))) << sink.lines[0].toStdString();
    EXPECT_TRUE(sink.lines[0].contains(QStringLiteral("12??"))) << sink.lines[0].toStdString();
    for (QChar c : sink.lines[0])
        EXPECT_GE(c.unicode(), 0x20);
}

TEST(SettingsFile, LaterLineWinsAndLineEndsOfEitherKindRead)
{
    QTemporaryDir tmp;
    const QString path = tmp.path() + QStringLiteral("/initfile.txt");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write((Pad("ServerPort", "1") + QStringLiteral("\r\n") + Pad("ServerPort", "2") + QStringLiteral("\n") +
             Pad("FullScreen", "1") + QStringLiteral("\r\n#end of ini-file\r\n"))
                .toUtf8());
    f.close();
    Model m;
    testsupport::RecordingInfoSink sink;
    QStringList& memo = sink.lines;
    ASSERT_TRUE(m.File.Load(path, sink));
    EXPECT_EQ(m.Port, 2);
    EXPECT_TRUE(m.Full);   // the CR of a CR LF line end is not part of the value
}

TEST(SettingsFile, MissingFileKeepsDefaultsAndSaysSo)
{
    QTemporaryDir tmp;
    Model m;
    testsupport::RecordingInfoSink sink;
    QStringList& memo = sink.lines;
    EXPECT_FALSE(m.File.Load(tmp.path() + QStringLiteral("/initfile.txt"), sink));
    EXPECT_EQ(memo, QStringList{QStringLiteral("## no init file")});
    EXPECT_EQ(m.Port, 30003);
}

TEST(SettingsFile, UnreadableFileRaises)
{
    QTemporaryDir tmp;
    // A folder of that name exists but cannot be read as a file.
    ASSERT_TRUE(QDir(tmp.path()).mkdir(QStringLiteral("initfile.txt")));
    Model m;
    testsupport::RecordingInfoSink sink;
    QStringList& memo = sink.lines;
    EXPECT_THROW(m.File.Load(tmp.path() + QStringLiteral("/initfile.txt"), sink), KvError);
}

TEST(SettingsFile, FailedWriteLeavesTheOldFileWhole)
{
    QTemporaryDir tmp;
    const QString path = tmp.path() + QStringLiteral("/initfile.txt");
    Model m;
    ASSERT_TRUE(m.File.Save(path, QStringLiteral("old")));
    const auto content = [&] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray before = content();
    // A row that fails half-way through the writing: nothing of the new file
    // reaches the old one.
    m.Port = 1;
    m.File.Add(QStringLiteral("Broken"), nullptr, [](QStringList& l) {
        l << QStringLiteral("Broken                        = 1");
        throw KvError("index out of range: I2cCode 32");
    });
    QString error;
    EXPECT_FALSE(m.File.Save(path, QStringLiteral("new"), &error));
    EXPECT_EQ(error, QStringLiteral("index out of range: I2cCode 32"));
    EXPECT_EQ(content(), before);
    // A folder that does not exist: the write fails and says why.
    error.clear();
    EXPECT_FALSE(m.File.Save(tmp.path() + QStringLiteral("/none/initfile.txt"), QStringLiteral("new"), &error));
    EXPECT_FALSE(error.isEmpty());
    // No temporary file is left behind.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files), QStringList{QStringLiteral("initfile.txt")});
}
