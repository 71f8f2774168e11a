// The command line on arbitrary arguments (NUL-separated in the input),
// against a model written from the switches' description: "/" and one of
// the letters A C E L M R S T U at the start of an argument after the
// program name sets that letter's flag, whatever follows; nothing else
// counts.  Order and repeats do not matter.
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/command_line.h"

using namespace korvantis::platform;

namespace {

CommandLineFlags Model(const QStringList& args)
{
    static const struct {
        char letter;
        bool CommandLineFlags::*flag;
    } kSwitches[] = {
        {'A', &CommandLineFlags::ConnectAtStart}, {'C', &CommandLineFlags::StartRawClient},
        {'E', &CommandLineFlags::LogError},       {'L', &CommandLineFlags::LogMain},
        {'M', &CommandLineFlags::NoTileWait},     {'R', &CommandLineFlags::StartRawServer},
        {'S', &CommandLineFlags::StartServer},    {'T', &CommandLineFlags::ShowTimeGauge},
        {'U', &CommandLineFlags::LogUsb},
    };
    CommandLineFlags f;
    for (qsizetype i = 1; i < args.size(); ++i)
        for (const auto& s : kSwitches)
            if (args[i].size() >= 2 && args[i][0] == QLatin1Char('/') && args[i][1] == QLatin1Char(s.letter))
                f.*s.flag = true;
    return f;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QStringList args{QStringLiteral("korvantis")};
    QByteArray cur;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            args << QString::fromLocal8Bit(cur);
            cur.clear();
        } else {
            cur += static_cast<char>(data[i]);
        }
    }
    if (!cur.isEmpty())
        args << QString::fromLocal8Bit(cur);
    const CommandLineFlags flags = ParseCommandLine(args);
    if (!(flags == Model(args))) {
        std::fprintf(stderr, "command line: the flags differ from the model\n");
        std::abort();
    }
    // The same arguments in the opposite order give the same flags.
    QStringList reversed = args;
    std::reverse(reversed.begin() + 1, reversed.end());
    if (!(ParseCommandLine(reversed) == flags)) {
        std::fprintf(stderr, "command line: the order of the arguments mattered\n");
        std::abort();
    }
    return 0;
}
