// The settings-file and command-line fuzz targets' corpus
// (tests/fixtures/fuzz/<target>/, made by tests/fuzz/make_seeds and grown
// by findings), replayed in the normal suite with what the targets check,
// and for each file what it must give.
#include <gtest/gtest.h>

#include "tests/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <map>
#include <string>

#include "platform/programdir.h"
#include "platform/command_line.h"
#include "shell/main_window.h"
#include "tests/fuzz/settings_checks.h"
#include "tests/test_support.h"

using namespace korvantis::platform;
using namespace korvantis::shell;

namespace {

std::map<std::string, QByteArray> Corpus(const char* target)
{
    std::map<std::string, QByteArray> out;
    const QDir dir(QStringLiteral(KV_FIXTURES "/fuzz/") + QLatin1String(target));
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(name));
        if (f.open(QIODevice::ReadOnly))
            out[name.toStdString()] = f.readAll();
    }
    return out;
}

// The value a written settings file gives a key, or "(none)".
QString Written(const QByteArray& file, const char* key)
{
    for (const QByteArray& raw : file.split('\n')) {
        QString line = QString::fromUtf8(raw.trimmed());
        NormalizeInitLine(line);
        if (InitKey(line) == QLatin1String(key))
            return InitValue(line);
    }
    return QStringLiteral("(none)");
}

class SettingsCorpus : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetProgramDir(dir.path());
        form = std::make_unique<MainWindow>(256, QStringLiteral("small"));
        defaults = form->Settings().Render(fuzz::SettingsDate());
    }
    void TearDown() override
    {
        form.reset();
        SetProgramDir(QString());
    }
    // Reads the file into a window that read nothing before; answers the
    // info lines.
    QStringList Load(const QByteArray& file)
    {
        form = std::make_unique<MainWindow>(256, QStringLiteral("small"));
        return fuzz::LoadSettings(*form, file);
    }
    QByteArray Now() const { return form->Settings().Render(fuzz::SettingsDate()); }

    QTemporaryDir dir;
    std::unique_ptr<MainWindow> form;
    QByteArray defaults;
};

TEST_F(SettingsCorpus, EveryFileKeepsTheReadersRules)
{
    const auto corpus = Corpus("fuzz_settings");
    ASSERT_GE(corpus.size(), 7u) << "the settings corpus is missing";
    for (const auto& [name, data] : corpus)
        EXPECT_EQ(fuzz::CheckSettings(*form, data, defaults), "") << name;
}

TEST_F(SettingsCorpus, EachFileGivesWhatItSays)
{
    auto corpus = Corpus("fuzz_settings");
    const QString err = QStringLiteral("##error init file:");

    // The writer's own files read back without a word.
    EXPECT_EQ(Load(corpus["defaults"]), QStringList());
    EXPECT_EQ(Now(), defaults);
    EXPECT_EQ(Load(corpus["options"]), QStringList());
    EXPECT_EQ(Written(Now(), "Memo1ListAllFrames"), "1");
    EXPECT_EQ(Written(Now(), "FullScreen"), "1");

    // Each value that is no number, or too big, gives its error line, and
    // the setting keeps what it had.
    EXPECT_EQ(Load(corpus["bad-values"]),
              (QStringList{err + "FormWidth=abc", err + "FormLeft=99999999999999", err + "ServerPort=x",
                           err + "CustomBaudRate=fast", err + "I2C_Data0=300", err + "RAWServerPort=$FFFFFFFFF",
                           err + "ClientPort=-"}));
    EXPECT_EQ(Now(), defaults);

    // Unknown keys, comments, short lines, lines with no or two "=", lines
    // starting with a blank: passed over in silence.
    EXPECT_EQ(Load(corpus["ignored-lines"]), QStringList());
    EXPECT_EQ(Now(), defaults);

    // Junk around one known key with a number too big for it.
    EXPECT_EQ(Load(corpus["binary-junk"]), QStringList{err + "FormWidth=99999999999999"});
    EXPECT_EQ(Now(), defaults);

    // A very long text is taken whole; the line after it still counts.
    EXPECT_EQ(Load(corpus["overlong-line"]), QStringList());
    EXPECT_EQ(Written(Now(), "HtmlPath"), QLatin1Char('"') + QString(100000, QLatin1Char('x')) + QLatin1Char('"'));
    EXPECT_EQ(Written(Now(), "FormTop"), "12");

    // Blanks inside quotes stay; a lone quote is no text (its error line,
    // the host kept), so the host follows the new default peer; a line with
    // a second "=" is passed over.
    EXPECT_EQ(Load(corpus["quotes"]), QStringList{err + "ClientHost=\""});
    EXPECT_EQ(Written(Now(), "HtmlPath"), "\"/a b\tc\"");
    EXPECT_EQ(Written(Now(), "RawPeerHost"), "\"x\"y\"");
    EXPECT_EQ(Written(Now(), "ClientHost"), "\"x\"y\"");
}

// The flags each command line of the corpus must give, by letter.
const std::map<std::string, const char*> kCommandLines = {
    {"all", "ACELMRSTU"},
    {"mixed", "S"},                 // "/a" "-L" "/SR" "x" "/"
    {"lower-case", ""},
    {"dashes-and-slashes", ""},     // "-A" "--L" "\S" "//E" "/ R" "L/" "/"
    {"trailing-text", "STU"},       // "/Sxyz" "/U=1" "/Tabc/A" "file.txt"
    {"repeats", "EL"},
    {"empty-args", "M"},
    {"non-ascii", "C"},             // only "/C" + more counts
    {"long-arg", "R"},
    {"letters-alone", ""},
};

CommandLineFlags FromLetters(const char* letters)
{
    CommandLineFlags f;
    for (const char* p = letters; *p; ++p) {
        switch (*p) {
        case 'A': f.ConnectAtStart = true; break;
        case 'C': f.StartRawClient = true; break;
        case 'E': f.LogError = true; break;
        case 'L': f.LogMain = true; break;
        case 'M': f.NoTileWait = true; break;
        case 'R': f.StartRawServer = true; break;
        case 'S': f.StartServer = true; break;
        case 'T': f.ShowTimeGauge = true; break;
        case 'U': f.LogUsb = true; break;
        default: ADD_FAILURE() << "no switch " << *p;
        }
    }
    return f;
}

std::string Letters(const CommandLineFlags& f)
{
    std::string s;
    const std::pair<char, bool> all[] = {{'A', f.ConnectAtStart}, {'C', f.StartRawClient}, {'E', f.LogError},
                                         {'L', f.LogMain},        {'M', f.NoTileWait},     {'R', f.StartRawServer},
                                         {'S', f.StartServer},    {'T', f.ShowTimeGauge},  {'U', f.LogUsb}};
    for (const auto& [letter, on] : all)
        if (on)
            s += letter;
    return s;
}

// The arguments of a corpus file as the fuzz target makes them.
QStringList Arguments(const QByteArray& data)
{
    QStringList args{QStringLiteral("korvantis")};
    for (const QByteArray& a : data.split('\0'))
        args << QString::fromLocal8Bit(a);
    return args;
}

TEST(CommandLineCorpus, EachFileGivesItsFlags)
{
    const auto corpus = Corpus("fuzz_command_line");
    ASSERT_GE(corpus.size(), kCommandLines.size()) << "the command-line corpus is missing";
    for (const auto& [name, data] : corpus) {
        const auto want = kCommandLines.find(name);
        if (want == kCommandLines.end()) {
            ADD_FAILURE() << name << ": a corpus file with no expectation here";
            continue;
        }
        const QStringList args = Arguments(data);
        EXPECT_EQ(Letters(ParseCommandLine(args)), want->second) << name;
        EXPECT_EQ(ParseCommandLine(args), FromLetters(want->second)) << name;
        // The order does not matter.
        QStringList reversed = args;
        std::reverse(reversed.begin() + 1, reversed.end());
        EXPECT_EQ(ParseCommandLine(reversed), ParseCommandLine(args)) << name;
    }
}

TEST(CommandLineCorpus, EmptyAndBareSlashGiveNothing)
{
    EXPECT_EQ(ParseCommandLine({QStringLiteral("korvantis"), QString(), QStringLiteral("/")}), CommandLineFlags{});
}

} // namespace
