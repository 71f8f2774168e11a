/*
 * Tests that ParseCommandLine turns each argument after the program name that starts with a slash
 * and an upper-case letter into that letter's flag. It ignores any other argument, and any text
 * after the letter. Each case is compared with a flag set built from defaults, so a switch that
 * also set a second flag would fail.
 */
#include <gtest/gtest.h>

#include "tests/qt_printers.h"

#include "platform/command_line.h"

using namespace korvantis::platform;

namespace {

// Puts "korvantis" in front because the first entry is the program name, which is never read as a
// switch.
CommandLineFlags Parse(std::initializer_list<const char*> args)
{
    QStringList l{QStringLiteral("korvantis")};
    for (const char* a : args)
        l << QString::fromLatin1(a);
    return ParseCommandLine(l);
}

} // namespace

TEST(CommandLine, EachSwitchSetsItsFlag)
{
    struct Case {
        const char* arg;
        // A pointer to a member, so one loop can set the single flag each switch names in the
        // expected set.
        bool CommandLineFlags::*flag;
    };
    const Case cases[] = {
        {"/A", &CommandLineFlags::ConnectAtStart}, {"/C", &CommandLineFlags::StartRawClient},
        {"/E", &CommandLineFlags::LogError},       {"/L", &CommandLineFlags::LogMain},
        {"/M", &CommandLineFlags::NoTileWait},     {"/R", &CommandLineFlags::StartRawServer},
        {"/S", &CommandLineFlags::StartServer},    {"/T", &CommandLineFlags::ShowTimeGauge},
        {"/U", &CommandLineFlags::LogUsb},
    };
    for (const Case& c : cases) {
        CommandLineFlags expected;
        expected.*c.flag = true;
        EXPECT_EQ(Parse({c.arg}), expected) << c.arg;
    }
}

TEST(CommandLine, OnlySlashAndUpperCaseLetterCount)
{
    const CommandLineFlags none;
    for (const char* a : {"/a", "/s", "S", "/", "", "-L", "L/", "/X", "/1", "//L"})
        EXPECT_EQ(Parse({a}), none) << a;
    // Whatever follows the letter is ignored: "/Sxyz" acts as "/S".
    CommandLineFlags s;
    s.StartServer = true;
    EXPECT_EQ(Parse({"/Sxyz"}), s);
    // The program name itself is never a switch.
    EXPECT_EQ(ParseCommandLine({QStringLiteral("/L")}), none);
}

TEST(CommandLine, SwitchesCombineAndRepeatsActOnce)
{
    // "file.txt" is not a switch and leaves the flags alone; the second "/L" only sets again what
    // the first one set.
    const CommandLineFlags f = Parse({"/L", "/L", "file.txt", "/E", "/U"});
    CommandLineFlags expected;
    expected.LogMain = expected.LogError = expected.LogUsb = true;
    EXPECT_EQ(f, expected);
}
