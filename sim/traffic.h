#pragma once
// Simulated air traffic for the simulated receivers: a few aircraft flying
// around a given position, and the Mode S replies and extended squitters
// they send, with correct parity.  Everything follows from the seed, so a
// test sees the same traffic on every run.
#include <cstdint>
#include <functional>
#include <queue>
#include <random>
#include <utility>
#include <string>
#include <vector>

#include "sim/frame_builder.h"
#include "sim/layer.h"

namespace korvantis::sim {

struct TrafficOptions {
    double CentreLat = 52.0;    // degrees
    double CentreLon = 13.0;    // degrees
    int Aircraft = 6;
    uint32_t Seed = 1;
    double RadiusKm = 60.0;     // aircraft turn back towards the centre beyond this
    // 0: the aircraft move on to the time of every frame.  Above 0: they
    // move in steps of this many seconds, a frame showing them as they
    // stood at the last step; for thousands of aircraft, whose frames
    // would otherwise each move them all.
    double StepSeconds = 0;
};

struct SimAircraft {
    uint32_t Address = 0;        // 24 bits
    std::string Callsign;        // up to 8 characters, A-Z 0-9
    uint16_t Squawk = 01000;     // octal digits ABCD
    double Lat = 0, Lon = 0;     // degrees
    double AltitudeFeet = 0;     // sent rounded to 25 ft
    double SpeedKt = 0;          // over ground
    double HeadingDeg = 0;       // true track, 0 north, clockwise
    int VertRateFpm = 0;         // climb positive
};

// What a frame of the traffic is.
enum class TrafficKind {
    Identification,   // DF17, TC 4
    PositionEven,     // DF17, TC 11, CPR even
    PositionOdd,      // DF17, TC 11, CPR odd
    Velocity,         // DF17, TC 19 subtype 1
    AllCall,          // DF11
    SurveillanceAlt,  // DF4
    SurveillanceId,   // DF5
    CommBAlt,         // DF20 with the identification (BDS 2,0) in MB
    CommBId,          // DF21 with the identification in MB
};
constexpr int kTrafficKinds = 9;

struct TrafficFrame {
    Frame Data{};
    bool Long = false;     // 112 bits
    double Time = 0;       // seconds of traffic time when it was sent
    int Aircraft = 0;      // index into Aircraft()
    TrafficKind Kind = TrafficKind::AllCall;
};

class TrafficGenerator {
public:
    explicit TrafficGenerator(const TrafficOptions& options = {});

    const TrafficOptions& Options() const { return options_; }
    // The aircraft as they stand at Time(); tests may change them.
    const std::vector<SimAircraft>& Aircraft() const { return aircraft_; }
    std::vector<SimAircraft>& Aircraft() { return aircraft_; }

    // Traffic time in seconds (starts at 0).
    double Time() const { return time_; }
    // Moves the aircraft on to time t (nothing when t is not later).
    void MoveTo(double t);

    // The next frame due: the clock goes on to its time, the aircraft move,
    // and the frame describes the aircraft at that moment.
    TrafficFrame Next();
    // Every frame due up to time t, appended to out in time order; the
    // clock then stands at t.
    void Until(double t, std::vector<TrafficFrame>& out);
    // Time of the next frame due.
    double NextDue() const;

    // A frame of one kind for one aircraft as it stands now.
    TrafficFrame Make(int aircraft, TrafficKind kind) const;

    // Mean interval in seconds between two frames of a kind of one aircraft.
    static double Interval(TrafficKind kind);

private:
    void Move(SimAircraft& a, double dt) const;
    TrafficOptions options_;
    std::vector<SimAircraft> aircraft_;
    std::vector<double> due_;   // aircraft * kinds, next due time
    // The same, soonest first (the lowest index among equal times).
    using Due = std::pair<double, size_t>;
    std::priority_queue<Due, std::vector<Due>, std::greater<Due>> soonest_;
    std::mt19937 rng_;
    double time_ = 0;
    double movedTo_ = 0;        // with StepSeconds: where the aircraft stand
};

// Great-circle distance in km between two positions in degrees.
double DistanceKm(double lat1, double lon1, double lat2, double lon2);

}  // namespace korvantis::sim
