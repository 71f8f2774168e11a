#pragma once
// The switches of the command line.  Each is "/" and one upper-case letter;
// whatever follows the letter is ignored, and so is every other argument.
#include <QStringList>

#include "platform/layer.h"

namespace korvantis::platform {

struct CommandLineFlags {
    bool ConnectAtStart = false;   // "/A": connect to the decoder at the end of start-up
    bool StartRawClient = false;   // "/C": start the RAW-data client at the end of start-up
    bool LogError = false;         // "/E": error log
    bool LogMain = false;          // "/L": main log
    bool NoTileWait = false;       // "/M": no notice before tile downloads
    bool StartRawServer = false;   // "/R": RAW-data server, after the settings file
    bool StartServer = false;      // "/S": decoded-data server, after the settings file
    bool ShowTimeGauge = false;    // "/T": show the time-tag gauge at once
    bool LogUsb = false;           // "/U": receive log of the decoder port

    bool operator==(const CommandLineFlags&) const = default;
};

// arguments as the process got them, the program name first.
CommandLineFlags ParseCommandLine(const QStringList& arguments);

}  // namespace korvantis::platform
