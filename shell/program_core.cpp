/*
 * Builds the shared core objects, giving each one its partners by reference in the member
 * initialisers.
 */
#include "shell/program_core.h"

namespace korvantis::shell {

// Initialisers run in declaration order, and each partner passed here is declared above its user;
// members not named are default-built.
ProgramCore::ProgramCore(int capacity, TimerSwitch& windowTimer, InfoSink& info)
    : planes(std::make_unique<AircraftTable>(capacity, database, countries)),
      logs(info, headerDates, listing),
      rawClient(info),
      intake(info, box, rawClient, logs, headerDates, listing),
      decoder(intake, *planes, layers.GroundRadar, countries, view.Paint, interrogators, info, trackProjection, logs,
              receiver, airportGrid),
      loop(MainLoopStats{intake.Counters(), decoder.HeartBeatSeen, view.Paint, box.AgcAutoOn,
                         listing.ListAllFrames, box.DetectedDecoder},
           services, logs, info),
      timer(windowTimer)
{
}

}  // namespace korvantis::shell
