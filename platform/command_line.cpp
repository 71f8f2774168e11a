/*
 * Turns the process's arguments into switches: an argument starting with a slash is matched on its
 * second character only, case-sensitively, and anything else is skipped.
 */
#include "platform/command_line.h"

namespace korvantis::platform {

CommandLineFlags ParseCommandLine(const QStringList& arguments)
{
    CommandLineFlags f;
    // Index 0 is the program name, so reading starts at 1.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        // A lone slash has no letter to match.
        if (a.size() < 2 || a[0] != QLatin1Char('/'))
            continue;
        switch (a[1].unicode()) {
        case 'A': f.ConnectAtStart = true; break;
        case 'C': f.StartRawClient = true; break;
        case 'E': f.LogError = true; break;
        case 'L': f.LogMain = true; break;
        case 'M': f.NoTileWait = true; break;
        case 'R': f.StartRawServer = true; break;
        case 'S': f.StartServer = true; break;
        case 'T': f.ShowTimeGauge = true; break;
        case 'U': f.LogUsb = true; break;
        default: break;
        }
    }
    return f;
}

}  // namespace korvantis::platform
