/*
 * Checks the ADS-B message builders in sim against hand-computed bit positions and against ME
 * fields cut from published extended-squitter frames. PutMeBits and GetMeBits are tested first,
 * because every later check reads fields back through GetMeBits. Bit numbers are 1-based and
 * inclusive, counted from the top bit of the first ME byte. The message tests cover
 * identification, airborne and surface position, velocity and altitude-only layouts. The CPR tests
 * cover zone counts, exact bins, the 90-degree surface repeat and the 17-bit range of the encoder.
 */
#include <gtest/gtest.h>

#include "tests/qt_printers.h"

#include <cmath>

#include "sim/adsb_builder.h"
#include "sim/frame_builder.h"

namespace sim = korvantis::sim;

namespace {

// ME bytes of a published frame (bytes 4..10).
sim::Me MeOf(const char* frameHex)
{
    const sim::Frame f = sim::FromHex(frameHex);
    sim::Me me{};
    // The seven bytes are the 56 ME bits. The four bytes skipped are the DF/CA byte and the 24-bit
    // address, e.g. 8D and 4840D6 in the identification frame.
    for (int i = 0; i < 7; ++i) me[i] = f[4 + i];
    return me;
}

// Compares only bits first..last, so fields a builder does not set can differ from the reference
// frame; the range is printed on failure.
void ExpectBitsEqual(const sim::Me& a, const sim::Me& b, int first, int last)
{
    EXPECT_EQ(sim::GetMeBits(a, first, last), sim::GetMeBits(b, first, last)) << first << ".." << last;
}

TEST(AdsbBuilderBits, FieldsLandOnTheirMeBits)
{
    sim::Me me{};
    sim::PutMeBits(me, 1, 5, 0x1F);
    // Bits 1..5 are the top five bits of byte 0, so 0x1F gives 11111000 = 0xF8.
    EXPECT_EQ(me[0], 0xF8);
    // Bits 6..8 are the low three bits of byte 0; 5 = 101 is ORed in beside the earlier field,
    // giving 0xFD.
    sim::PutMeBits(me, 6, 8, 5);
    EXPECT_EQ(me[0], 0xFD);
    // Bit 40 is the lowest bit of me[4], so a 17-bit value spans one bit of me[4] and all of me[5]
    // and me[6].
    sim::PutMeBits(me, 40, 56, 0x1FFFF);
    EXPECT_EQ(me[4], 0x01);
    EXPECT_EQ(me[5], 0xFF);
    EXPECT_EQ(me[6], 0xFF);
    // 0x1FF is cut to five bits, 0x1F, so byte 0 stays 0xFD.
    sim::PutMeBits(me, 1, 5, 0x1FF);   // masked to the width
    EXPECT_EQ(me[0], 0xFD);
    EXPECT_EQ(sim::GetMeBits(me, 6, 8), 5u);
    // Zeroing bits 1..24 leaves bits 25..56 as 0x0001FFFF, which also shows that a 32-bit-wide
    // read works.
    sim::PutMeBits(me, 1, 56 - 32, 0);
    EXPECT_EQ(sim::GetMeBits(me, 25, 56), 0x1FFFFu);
}

TEST(AdsbBuilderMessages, IdentificationMatchesAPublishedFrame)
{
    EXPECT_EQ(sim::Identification("KLM1023", 4, 0), MeOf("8D4840D6202CC371C32CE0576098"));
    // Lower-case letters and '-' both map to code 0; the name is padded to eight characters.
    const sim::Me odd = sim::Identification("a-b", 1, 2);   // outside the set: code 0
    EXPECT_EQ(sim::GetMeBits(odd, 1, 5), 1u);
    EXPECT_EQ(sim::GetMeBits(odd, 6, 8), 2u);
    EXPECT_EQ(sim::GetMeBits(odd, 9, 14), 0u);
    // The last character slot holds a padding character, code 32.
    EXPECT_EQ(sim::GetMeBits(odd, 51, 56), 32u);
}

TEST(AdsbBuilderMessages, AirbornePositionMatchesAPublishedFrame)
{
    EXPECT_EQ(sim::AirbornePositionRaw(11, 0xC38, 0, {93000, 51372}), MeOf("8D40621D58C382D690C8AC2863A7"));
    EXPECT_EQ(sim::AirbornePositionRaw(11, 0xC38, 1, {74158, 50194}), MeOf("8D40621D58C386435CC412692AD6"));
    // 38000 ft encodes to the same altitude code, 0xC38, that the published frame carries.
    EXPECT_EQ(sim::GetMeBits(sim::AirbornePosition(11, 38000, 52.2572, 3.9194, 0), 9, 20), 0xC38u);
}

TEST(AdsbBuilderMessages, VelocityFieldsMatchPublishedFrames)
{
    const sim::Me ground = sim::GroundVelocityRaw(1, 1, 9, 1, 160, 1, 14);
    const sim::Me groundRef = MeOf("8D485020994409940838175B284F");
    ExpectBitsEqual(ground, groundRef, 1, 8);
    ExpectBitsEqual(ground, groundRef, 14, 46);

    const sim::Me air = sim::AirspeedRaw(3, 1, 694, 1, 376, 1, 37);
    const sim::Me airRef = MeOf("8DA05F219B06B6AF189400CBC33F");
    ExpectBitsEqual(air, airRef, 1, 35);
    ExpectBitsEqual(air, airRef, 37, 46);

    // Each speed field holds its magnitude plus one: 8 gives 9 and 159 gives 160. Vertical rate is
    // counted in 64 ft/min steps plus one: 832/64 = 13, which gives 14. Negative values set the
    // sign bits.
    const sim::Me v = sim::GroundVelocity(-8, -159, -832);
    EXPECT_EQ(sim::GetMeBits(v, 14, 14), 1u);
    EXPECT_EQ(sim::GetMeBits(v, 15, 24), 9u);
    EXPECT_EQ(sim::GetMeBits(v, 25, 25), 1u);
    EXPECT_EQ(sim::GetMeBits(v, 26, 35), 160u);
    EXPECT_EQ(sim::GetMeBits(v, 37, 37), 1u);
    EXPECT_EQ(sim::GetMeBits(v, 38, 46), 14u);
    // In subtype 2 the speed step is 4 kt, so 1200/4 + 1 = 301. A zero vertical rate encodes as 1.
    const sim::Me fast = sim::GroundVelocity(1200, 0, 0, 2);
    EXPECT_EQ(sim::GetMeBits(fast, 6, 8), 2u);
    EXPECT_EQ(sim::GetMeBits(fast, 15, 24), 301u);
    EXPECT_EQ(sim::GetMeBits(fast, 38, 46), 1u);
}

TEST(AdsbBuilderMessages, SurfaceAndAltitudeOnlyLayouts)
{
    const sim::Me s = sim::SurfacePositionRaw(7, 1, {0x1ABCD, 0x0F0F0}, 9, 1, 100);
    EXPECT_EQ(sim::GetMeBits(s, 1, 5), 7u);
    EXPECT_EQ(sim::GetMeBits(s, 6, 12), 9u);
    EXPECT_EQ(sim::GetMeBits(s, 13, 13), 1u);
    EXPECT_EQ(sim::GetMeBits(s, 14, 20), 100u);
    EXPECT_EQ(sim::GetMeBits(s, 22, 22), 1u);
    EXPECT_EQ(sim::GetMeBits(s, 23, 39), 0x1ABCDu);
    EXPECT_EQ(sim::GetMeBits(s, 40, 56), 0x0F0F0u);
    const sim::Me a = sim::AltitudeOnly(0xABC);
    EXPECT_EQ(sim::GetMeBits(a, 1, 8), 0u);
    EXPECT_EQ(sim::GetMeBits(a, 9, 20), 0xABCu);
}

TEST(AdsbBuilderCpr, ZoneCounts)
{
    // Zone counts fall from 59 at the equator; the 59-to-58 change lies between 10.4 and 10.5
    // degrees, and beyond 87 degrees there is one zone.
    EXPECT_EQ(sim::CprZones(0), 59);
    EXPECT_EQ(sim::CprZones(10.4), 59);
    EXPECT_EQ(sim::CprZones(10.5), 58);
    EXPECT_EQ(sim::CprZones(52.2572), 36);
    EXPECT_EQ(sim::CprZones(-52.2572), 36);
    EXPECT_EQ(sim::CprZones(86.9), 2);
    EXPECT_EQ(sim::CprZones(87), 2);
    EXPECT_EQ(sim::CprZones(87.5), 1);
}

TEST(AdsbBuilderCpr, EncodesTheExampleBinsExactly)
{
    // Bin centres of the published pair: 6 (8 + 93000/2^17), 10 (51372/2^17);
    // 360/59 (8 + 74158/2^17), 360/35 (50194/2^17).
    const double two17 = 131072.0;
    // Even latitude zones are 6 degrees wide and odd ones 360/59. Longitude zones here are 360/36
    // = 10 degrees for even and 360/35 for odd. Each input lies exactly on a bin, so the encoder
    // must return the published counts unchanged.
    const sim::Cpr17 e = sim::CprEncode(6.0 * (8 + 93000 / two17), 10.0 * (51372 / two17), 0, false);
    EXPECT_EQ(e.Lat, 93000u);
    EXPECT_EQ(e.Lon, 51372u);
    const sim::Cpr17 o =
        sim::CprEncode(360.0 / 59 * (8 + 74158 / two17), 360.0 / 35 * (50194 / two17), 1, false);
    EXPECT_EQ(o.Lat, 74158u);
    EXPECT_EQ(o.Lon, 50194u);
}

TEST(AdsbBuilderCpr, SurfaceEncodingRepeatsEvery90DegreesAndIsFourTimesFiner)
{
    for (double lat : {-60.3, -10.7, 5.2, 48.9}) {
        for (double lon : {-170.3, -20.1, 8.6, 133.3}) {
            const sim::Cpr17 s = sim::CprEncode(lat, lon, 0, true);
            const sim::Cpr17 shifted = sim::CprEncode(lat, lon + 90, 0, true);
            EXPECT_EQ(s.Lon, shifted.Lon) << lat << " " << lon;
            // One airborne step of latitude is four surface steps.
            const sim::Cpr17 a = sim::CprEncode(lat, lon, 0, false);
            // 6/2^17 degrees is one even airborne latitude step. Surface zones are a quarter as
            // wide, so the same move spans 4 surface steps. The 0x1FFFF mask absorbs a wrap past
            // 2^17.
            const sim::Cpr17 a2 = sim::CprEncode(lat + 6.0 / 131072, lon, 0, false);
            const sim::Cpr17 s2 = sim::CprEncode(lat + 6.0 / 131072, lon, 0, true);
            EXPECT_EQ((a2.Lat - a.Lat) & 0x1FFFF, 1u);
            EXPECT_EQ((s2.Lat - s.Lat) & 0x1FFFF, 4u);
        }
    }
}

TEST(AdsbBuilderCpr, ValuesStayWithin17Bits)
{
    // Sweeps the globe in uneven steps, for both formats and both airborne and surface, checking
    // that every count is below 2^17.
    for (double lat = -89.9; lat < 90; lat += 1.37)
        for (double lon = -179.9; lon < 180; lon += 2.71)
            for (int f = 0; f < 2; ++f)
                for (bool surface : {false, true}) {
                    const sim::Cpr17 c = sim::CprEncode(lat, lon, f, surface);
                    ASSERT_LT(c.Lat, 131072u);
                    ASSERT_LT(c.Lon, 131072u);
                }
}

}  // namespace
