/*
 * Turns the start-up and close steps into text names by their place in the enum, and wraps the
 * handlers of features so that a failure they raise goes to the frame's error log through Guarded.
 */
#include "platform/ui/feature.h"

#include "platform/guard.h"

namespace korvantis::platform::ui {

const char* StartStepName(StartStep step)
{
    static const char* const names[kStartStepCount] = {
        "CreateAirportGrid", "HintHandler",  "ProgramFolder",   "CommandLine",       "Locale",
        "ProgramFolders",    "MapRegionsAndLogs", "HideDecoderMenus", "Caption",     "MapBitmaps",
        "WorldOutline",      "DataFiles",    "ClearIntake",     "ReceiverPosition",  "ClearTables",
        "ResetPorts",        "ViewCache",    "WindowPlaces",    "Settings",          "ServerSwitches",
        "TownsAndColours",   "HideFirmwareItems", "StartupView", "Maximize",         "ConnectDecoder",
        "StartRawClient",
    };
    const int i = static_cast<int>(step);
    // A value outside the table, such as a step cast from 26 when there are 26 start steps, gives
    // "?" instead of reading past the array.
    return i >= 0 && i < kStartStepCount ? names[i] : "?";
}

const char* CloseStepName(CloseStep step)
{
    static const char* const names[kCloseStepCount] = {
        "KillCommunication", "StopGps",    "StopLog",       "CloseWatchLog",
        "SaveInit",          "CloseLinks", "SaveStatistics", "SaveView",
        "StopErrorLog",
    };
    const int i = static_cast<int>(step);
    return i >= 0 && i < kCloseStepCount ? names[i] : "?";
}

void MainFrame::RunGuarded(const std::function<void()>& handler)
{
    // The second callable hands each failure's text to this frame's LogError.
    Guarded(handler, [this](const QString& what) { LogError(what); });
}

std::function<void()> MainFrame::Guard(std::function<void()> handler)
{
    // The wrapper keeps `this`, so the frame must outlive every connection made with it.
    return [this, handler = std::move(handler)] { RunGuarded(handler); };
}

}  // namespace korvantis::platform::ui
