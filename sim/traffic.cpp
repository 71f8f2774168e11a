/*
 * Produces deterministic simulated Mode S traffic. The constructor draws the aircraft from a
 * seeded mt19937 and gives each aircraft-and-kind slot its first due time. Next pops the soonest
 * slot from the priority queue, moves the aircraft to that time with MoveTo, reschedules the slot
 * and has Make encode the frame with the builder functions. due_ and soonest_ must stay in step,
 * one queue entry per slot. rng_ is shared by construction and by the jitter in Next, so the order
 * of calls fixes every later due time.
 */
#include "sim/traffic.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "sim/adsb_builder.h"

namespace korvantis::sim {

namespace {

constexpr double kEarthKm = 6371.0;
constexpr double kNmKm = 1.852;

double Rad(double d) { return d * std::numbers::pi / 180.0; }
double Deg(double r) { return r * 180.0 / std::numbers::pi; }

double Wrap360(double d)
{
    // fmod keeps the sign, so -90 becomes 270.
    d = std::fmod(d, 360.0);
    return d < 0 ? d + 360.0 : d;
}

// Bearing from (lat1, lon1) to (lat2, lon2), degrees clockwise from north.
double BearingDeg(double lat1, double lon1, double lat2, double lon2)
{
    // Initial great-circle bearing. atan2 gives -180..180, which Wrap360 brings into 0..360.
    const double p1 = Rad(lat1), p2 = Rad(lat2), dl = Rad(lon2 - lon1);
    const double y = std::sin(dl) * std::cos(p2);
    const double x = std::cos(p1) * std::sin(p2) - std::sin(p1) * std::cos(p2) * std::cos(dl);
    return Wrap360(Deg(std::atan2(y, x)));
}

const char* const kAirlines[] = {"DLH", "BAW", "AFR", "KLM", "SAS", "EZY", "RYR", "UAE", "THY", "SWR"};

int32_t Feet25(double feet)
{
    // Rounds to the nearest 25 ft, halves upward: 1012.5 gives floor(40.5 + 0.5) = 41, which is
    // 1025.
    const double steps = std::floor(feet / 25.0 + 0.5);
    return static_cast<int32_t>(steps) * 25;
}

}  // namespace

double DistanceKm(double lat1, double lon1, double lat2, double lon2)
{
    const double p1 = Rad(lat1), p2 = Rad(lat2);
    const double dp = p2 - p1, dl = Rad(lon2 - lon1);
    const double a = std::sin(dp / 2) * std::sin(dp / 2) + std::cos(p1) * std::cos(p2) * std::sin(dl / 2) * std::sin(dl / 2);
    // Haversine formula. min stops rounding from pushing sqrt(a) above 1, where asin would give
    // NaN.
    return 2 * kEarthKm * std::asin(std::min(1.0, std::sqrt(a)));
}

double TrafficGenerator::Interval(TrafficKind kind)
{
    switch (kind) {
    case TrafficKind::Identification: return 5.0;
    case TrafficKind::PositionEven: return 1.0;
    case TrafficKind::PositionOdd: return 1.0;
    case TrafficKind::Velocity: return 0.5;
    case TrafficKind::AllCall: return 1.0;
    case TrafficKind::SurveillanceAlt: return 1.5;
    case TrafficKind::SurveillanceId: return 3.0;
    case TrafficKind::CommBAlt: return 4.0;
    case TrafficKind::CommBId: return 6.0;
    }
    // Reached only for a value outside the enumerators.
    return 1.0;
}

TrafficGenerator::TrafficGenerator(const TrafficOptions& options) : options_(options), rng_(options.Seed)
{
    // A negative count gives no aircraft.
    const int n = std::max(0, options_.Aircraft);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    aircraft_.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        SimAircraft a;
        // Distinct, non-zero addresses.
        for (;;) {
            // Takes 24 bits and rejects 0, all ones and any address already drawn, trying again
            // until one is left.
            a.Address = rng_() & 0xFFFFFFu;
            if (a.Address == 0 || a.Address == 0xFFFFFFu)
                continue;
            bool dup = false;
            for (const SimAircraft& b : aircraft_)
                dup = dup || b.Address == a.Address;
            if (!dup)
                break;
        }
        // The number runs 100..9999, so a callsign has 6 or 7 characters, for example DLH1234.
        a.Callsign = std::string(kAirlines[rng_() % std::size(kAirlines)]) + std::to_string(100 + rng_() % 9900);
        // Squawk digits 0..7 each, avoiding the emergency codes.
        for (;;) {
            // The 07777 mask leaves four octal digits.
            a.Squawk = static_cast<uint16_t>(rng_() & 07777);
            if (a.Squawk != 07500 && a.Squawk != 07600 && a.Squawk != 07700)
                break;
        }
        // Start somewhere within the radius, spread round the centre.
        const double range = options_.RadiusKm * (0.2 + 0.7 * unit(rng_));
        const double bearing = 360.0 * unit(rng_);
        const double dNorth = range * std::cos(Rad(bearing)), dEast = range * std::sin(Rad(bearing));
        a.Lat = options_.CentreLat + Deg(dNorth / kEarthKm);
        // Bounds the cosine below by 0.01 so the east offset stays finite near the poles.
        a.Lon = options_.CentreLon + Deg(dEast / (kEarthKm * std::max(0.01, std::cos(Rad(options_.CentreLat)))));
        // Picks a multiple of 25 ft from 3000 to 39000.
        a.AltitudeFeet = 25.0 * std::floor((3000.0 + 36000.0 * unit(rng_)) / 25.0);
        a.SpeedKt = 180.0 + std::floor(300.0 * unit(rng_));
        a.HeadingDeg = std::floor(360.0 * unit(rng_));
        const int vr = static_cast<int>(rng_() % 5);
        // Of the five values of vr, one climbs, one descends and three stay level.
        a.VertRateFpm = vr == 0 ? 1024 : vr == 1 ? -1024 : 0;
        aircraft_.push_back(a);
    }
    // Slot i * kTrafficKinds + k belongs to aircraft i and kind k.
    due_.resize(aircraft_.size() * kTrafficKinds);
    for (size_t i = 0; i < aircraft_.size(); ++i)
        for (int k = 0; k < kTrafficKinds; ++k) {
            const double iv = Interval(static_cast<TrafficKind>(k));
            double first = iv * unit(rng_);
            // PositionEven comes before PositionOdd in the enum, so its time is already set here
            // and the odd frame follows it by 0.5 s. Reordering the kinds would break this.
            if (k == static_cast<int>(TrafficKind::PositionOdd))
                first = due_[i * kTrafficKinds + static_cast<int>(TrafficKind::PositionEven)] + 0.5;
            // The identification comes early, so a receiver learns the callsign soon.
            if (k == static_cast<int>(TrafficKind::Identification))
                first = 0.5 * unit(rng_);
            due_[i * kTrafficKinds + k] = first;
        }
    // Puts exactly one queue entry per slot; Next keeps that count by pushing one back after each
    // pop.
    for (size_t i = 0; i < due_.size(); ++i)
        soonest_.push({due_[i], i});
}

void TrafficGenerator::Move(SimAircraft& a, double dt) const
{
    // Beyond the radius, turn towards the centre at the standard rate (3 deg/s).
    const double dist = DistanceKm(a.Lat, a.Lon, options_.CentreLat, options_.CentreLon);
    // Steering happens only outside the radius. A difference of 350 becomes -10, a left turn,
    // clamped to 3 degrees per second of dt.
    if (dist > options_.RadiusKm) {
        const double want = BearingDeg(a.Lat, a.Lon, options_.CentreLat, options_.CentreLon);
        double diff = Wrap360(want - a.HeadingDeg);
        if (diff > 180)
            diff -= 360;
        const double turn = std::clamp(diff, -3.0 * dt, 3.0 * dt);
        a.HeadingDeg = Wrap360(a.HeadingDeg + turn);
    }
    // Converts knots to km travelled in dt.
    const double km = a.SpeedKt * kNmKm * dt / 3600.0;
    const double dNorth = km * std::cos(Rad(a.HeadingDeg)), dEast = km * std::sin(Rad(a.HeadingDeg));
    a.Lat += Deg(dNorth / kEarthKm);
    // The longitude scale uses the latitude after this step's move.
    a.Lon += Deg(dEast / (kEarthKm * std::max(0.01, std::cos(Rad(a.Lat)))));
    if (a.Lon > 180)
        a.Lon -= 360;
    if (a.Lon < -180)
        a.Lon += 360;
    a.Lat = std::clamp(a.Lat, -89.9, 89.9);
    // Climb or descend between 2000 and 40000 ft, turning round at the ends.
    a.AltitudeFeet += a.VertRateFpm * dt / 60.0;
    if (a.AltitudeFeet > 40000) {
        a.AltitudeFeet = 40000;
        a.VertRateFpm = -std::abs(a.VertRateFpm);
    }
    if (a.AltitudeFeet < 2000) {
        a.AltitudeFeet = 2000;
        a.VertRateFpm = std::abs(a.VertRateFpm);
    }
}

void TrafficGenerator::MoveTo(double t)
{
    // The clock never runs backwards.
    if (t <= time_)
        return;
    // movedTo_ trails time_ by less than one step. With a 2 s step and t = 5, the aircraft move at
    // 2 and 4, movedTo_ is 4 and time_ is 5.
    if (options_.StepSeconds > 0) {
        while (movedTo_ + options_.StepSeconds <= t) {
            for (SimAircraft& a : aircraft_)
                Move(a, options_.StepSeconds);
            movedTo_ += options_.StepSeconds;
        }
        time_ = t;
        return;
    }
    // Steps of at most one second keep the turns smooth.
    while (time_ < t) {
        // Going from 0 to 2.5 takes steps of 1, 1 and 0.5.
        const double dt = std::min(1.0, t - time_);
        for (SimAircraft& a : aircraft_)
            Move(a, dt);
        time_ += dt;
    }
    time_ = t;
}

double TrafficGenerator::NextDue() const
{
    if (soonest_.empty())
        return 1e300;
    return soonest_.top().first;
}

TrafficFrame TrafficGenerator::Make(int index, TrafficKind kind) const
{
    // at() throws on an index out of range.
    const SimAircraft& a = aircraft_.at(static_cast<size_t>(index));
    TrafficFrame out;
    out.Aircraft = index;
    out.Kind = kind;
    out.Time = time_;
    // One rounded altitude serves the position, DF4 and DF20 frames.
    const int32_t alt = Feet25(a.AltitudeFeet);
    // Built for every kind, but only the Identification and Comm-B frames use it.
    const Me ident = Identification(a.Callsign, 4, 0);
    switch (kind) {
    case TrafficKind::Identification:
        out.Data = Df17(a.Address, 5, ident.data());
        break;
    case TrafficKind::PositionEven:
    case TrafficKind::PositionOdd: {
        const Me me = AirbornePosition(11, alt, a.Lat, a.Lon, kind == TrafficKind::PositionOdd ? 1 : 0);
        out.Data = Df17(a.Address, 5, me.data());
        break;
    }
    case TrafficKind::Velocity: {
        const double east = a.SpeedKt * std::sin(Rad(a.HeadingDeg));
        const double north = a.SpeedKt * std::cos(Rad(a.HeadingDeg));
        const Me me = GroundVelocity(east, north, a.VertRateFpm, 1);
        out.Data = Df17(a.Address, 5, me.data());
        break;
    }
    case TrafficKind::AllCall:
        out.Data = Df11(a.Address, 5);
        break;
    case TrafficKind::SurveillanceAlt:
        out.Data = Df4(a.Address, 0, alt);
        break;
    case TrafficKind::SurveillanceId:
        out.Data = Df5(a.Address, 0, a.Squawk);
        break;
    case TrafficKind::CommBAlt:
        // BDS 2,0: $20, then the eight characters; the same layout as the
        // identification message with type code 4 and category 0.
        out.Data = Df20(a.Address, 0, alt, ident.data());
        break;
    case TrafficKind::CommBId:
        out.Data = Df21(a.Address, 0, a.Squawk, ident.data());
        break;
    }
    // The length comes from the encoded frame itself.
    out.Long = IsLong(out.Data);
    return out;
}

TrafficFrame TrafficGenerator::Next()
{
    // With no aircraft, returns a default frame.
    if (soonest_.empty())
        return TrafficFrame{};
    const size_t slot = soonest_.top().second;
    soonest_.pop();
    double* const it = &due_[slot];
    const int index = static_cast<int>(slot / kTrafficKinds);
    const TrafficKind kind = static_cast<TrafficKind>(slot % kTrafficKinds);
    // The move comes before Make, so the frame shows the aircraft at its due time.
    MoveTo(*it);
    // Next one after the interval with +-10 % jitter; the two position
    // formats keep their fixed half-interval apart.
    std::uniform_real_distribution<double> jitter(0.9, 1.1);
    const double iv = Interval(kind);
    // Positions get the exact interval, which keeps odd 0.5 s after even. The other kinds vary by
    // 0.9..1.1, so a Velocity frame follows after 0.45..0.55 s.
    if (kind == TrafficKind::PositionEven || kind == TrafficKind::PositionOdd)
        *it += iv;
    else
        *it += iv * jitter(rng_);
    // Pushing a new entry after the pop keeps one entry per slot.
    soonest_.push({*it, slot});
    return Make(index, kind);
}

void TrafficGenerator::Until(double t, std::vector<TrafficFrame>& out)
{
    // Frames due exactly at t are included, then the aircraft are moved on to t.
    while (NextDue() <= t)
        out.push_back(Next());
    MoveTo(t);
}

}  // namespace korvantis::sim
