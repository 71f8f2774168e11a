// The command line on arbitrary arguments (NUL-separated in the input).
#include <QStringList>

#include "platform/command_line.h"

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
    // Parsing the same arguments twice gives the same flags.
    if (!(ParseCommandLine(args) == flags))
        __builtin_trap();
    return 0;
}
