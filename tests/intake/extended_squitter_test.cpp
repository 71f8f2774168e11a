/*
 * Tests how the decoder handles extended squitter frames, using a fixture that holds one aircraft
 * slot. Each case feeds a frame through Es or EsHex, or through Begin followed by
 * DecodeExtendedSquitter. It then checks the aircraft record, the decoded text, the message type,
 * the run log and the events collected in ev. The first test class opens the run log so the paths
 * that build text run. The pass class instead stores raw frames with StoreFrame and runs Decode
 * over them, so records, MSG events and listing lines come through the whole pipeline. Time comes
 * from the fixture's clock, which keeps position pairs and repaint timing repeatable.
 */
#include <gtest/gtest.h>

#include <numbers>

#include "tests/qt_printers.h"

#include "tests/intake/decode_fixture.h"

#include <atomic>
#include <vector>

using namespace decode_test;

namespace {

// Published example frames.
const char kIdentKlm[] = "8D4840D6202CC371C32CE0576098";
// The odd frame below, sent alone, gives only the altitude. This even frame, arriving later,
// completes the pair and yields latitude and longitude.
const char kPosEven[] = "8D40621D58C382D690C8AC2863A7";
const char kPosOdd[] = "8D40621D58C386435CC412692AD6";
const char kVelocityGround[] = "8D485020994409940838175B284F";
const char kVelocityAir[] = "8DA05F219B06B6AF189400CBC33F";

class ExtendedSquitterTest : public OneAircraft {
protected:
    void SetUp() override
    {
        OneAircraft::SetUp();
        // The run log is opened for every test of this class. With it closed, no run log text is
        // built, as NoTextIsBuiltWhenNothingWantsIt shows.
        logs.open = true;
    }
    // The decoder answers a Latin-1 C string. Converting it here lets the tests compare it with
    // QLatin1String names.
    QString Name() const { return QString::fromLatin1(dec.MessageName()); }
};

TEST_F(ExtendedSquitterTest, MessageNames)
{
    struct Case {
        int tc, st;
        const char* name;
    } cases[] = {
        {0, 0, "Position        "},       {1, 0, "Identification  "},  {4, 7, "Identification  "},
        {5, 0, "Surf. Position  "},       {8, 3, "Surf. Position  "},  {9, 0, "Airb. Position  "},
        {18, 1, "Airb. Position  "},      {20, 0, "Airb. Position  "}, {22, 0, "Airb. Position  "},
        {19, 1, "Airb. Velocity  "},      {19, 4, "Airb. Velocity  "}, {19, 0, "??19-0"},
        {19, 5, "??19-5"},                {23, 0, "Test            "}, {23, 1, "??23-1"},
        {24, 0, "??24-0"},                {28, 1, "ES Airc. Status "}, {28, 0, "??28-0"},
        {31, 0, "Airc. Status    "},      {31, 1, "Airc. Status    "}, {31, 2, "??31-2"},
    };
    for (const auto& c : cases) {
        // The run log is cleared so that each case checks only the line written by its own frame.
        logs.ClearRunLog();
        Es(sim::TypeOnly(c.tc, c.st));
        EXPECT_EQ(Name(), QLatin1String(c.name)) << c.tc << "-" << c.st;
        // The run log line starts with the name followed by one separating space, whatever text
        // comes after it.
        EXPECT_TRUE(logs.RunLogText().startsWith(QLatin1String(c.name) + QLatin1Char(' '))) << c.tc << "-" << c.st;
    }
}

TEST_F(ExtendedSquitterTest, IdentificationIsStoredAndAnnouncedOnlyWhenItChanges)
{
    // The first identification stores the callsign padded to eight characters and sets message
    // type 1. It also raises a single ID event for this slot.
    EsHex(kIdentKlm);
    EXPECT_EQ(A().Ident.Str(), QStringLiteral("KLM1023 "));
    EXPECT_EQ(dec.CurrentText(), QStringLiteral("Id:KLM1023   "));
    EXPECT_EQ(logs.RunLogText(), QStringLiteral("Identification   Id:KLM1023   "));
    EXPECT_EQ(dec.CurrentMessageType(), 1);
    EXPECT_EQ(ev.ids, QList<int>{slot});

    // The same frame again still sets message type 1, but ev.ids stays at one entry: the ID event
    // fires only when the stored ident changes.
    EsHex(kIdentKlm);
    EXPECT_EQ(dec.CurrentMessageType(), 1);
    EXPECT_EQ(ev.ids.size(), 1);

    // A different callsign replaces the stored one and is announced a second time.
    Es(sim::Identification("DLH4AB", 4));
    EXPECT_EQ(A().Ident.Str(), QStringLiteral("DLH4AB  "));
    EXPECT_EQ(ev.ids.size(), 2);
}

// Earlier versions showed such an identification but kept the old ident and
// set no message type; decoded-data clients then missed the "MSG" line.
TEST_F(ExtendedSquitterTest, IdentificationWithCharactersOutsideTheTableIsStoredWithQuestionMarks)
{
    Es(sim::Identification("KLM1023"));
    // ids is emptied after the first identification so that only announcements caused by the loop
    // are counted.
    ev.ids.clear();
    // Each bad value lies outside the letters, digits and space of the table, so the fourth
    // character becomes '?'. The first pass changes the ident from KLM1023 to KLM?12 and is
    // announced. Later passes store the same string, so ids keeps its single entry.
    for (uint8_t bad : {uint8_t{0}, uint8_t{33}, uint8_t{27}, uint8_t{63}}) {
        Es(sim::IdentificationRaw({11, 12, 13, bad, 49, 50, 32, 32}));
        EXPECT_EQ(dec.CurrentText(), QStringLiteral("Id:KLM?12    ")) << bad;
        EXPECT_EQ(A().Ident.Str(), QStringLiteral("KLM?12  ")) << bad;
        EXPECT_EQ(dec.CurrentMessageType(), 1) << bad;
        // Announced when it changed the stored ident, and only then.
        EXPECT_EQ(ev.ids, QList<int>{slot}) << bad;
    }
}

TEST_F(ExtendedSquitterTest, AirbornePositionPairWithAltitude)
{
    // PaintTicks is set high so that a repaint is due. The position message repaints once and
    // resets the counter to 0.
    paintCounters.PaintTicks = 20;
    EsHex(kPosOdd);
    EXPECT_EQ(dec.CurrentText(), QStringLiteral("38000ft  *  "));
    EXPECT_EQ(dec.CurrentMessageType(), 0);
    EXPECT_EQ(A().Altitude, 38000);
    EXPECT_EQ(ev.repaints, 1);   // map repainted after every position message
    EXPECT_EQ(paintCounters.PaintTicks, 0);

    // Three seconds later the even frame completes the pair. Airborne is forced to 0 first to show
    // that an airborne position sets it back to 1.
    clock.AdvanceSeconds(3);
    A().Airborne = 0;
    EsHex(kPosEven);
    EXPECT_EQ(dec.CurrentText(), QStringLiteral("38000ft  B:52.2572  L:3.9194 Rc<185m  "));
    // The tail of the log line is the 16-character name plus one space (17 characters), followed
    // by the decoded text.
    EXPECT_EQ(logs.RunLogText().right(dec.CurrentText().size() + 17),
              QStringLiteral("Airb. Position   ") + dec.CurrentText());
    EXPECT_EQ(dec.CurrentMessageType(), 3);
    EXPECT_EQ(A().Airborne, 1);
    // The completed pair adds the first track point at index 0, and that point carries the
    // altitude.
    ASSERT_EQ(A().TrackLast, 0);
    EXPECT_EQ(A().Track[0].Altitude, 38000);
    EXPECT_EQ(ev.repaints, 1);   // too soon for another repaint
}

// Airborne type codes 9 to 17, 20 and 21 add a containment radius suffix; codes 18 and 22 add
// none. Surface codes are checked directly in metres.
TEST_F(ExtendedSquitterTest, ContainmentRadiusByTypeCode)
{
    struct Case {
        int tc;
        const char* suffix;
    } cases[] = {{9, " Rc<8m"},     {10, " Rc<25m"},    {11, " Rc<185m"},   {12, " Rc<370m"},
                 {13, " Rc<1111m"}, {14, " Rc<1852m"},  {15, " Rc<3704m"},  {16, " Rc<14816m"},
                 {17, " Rc<37040m"}, {18, ""},          {20, " Rc<8m"},     {21, " Rc<25m"},
                 {22, ""}};
    for (const auto& c : cases) {
        // The position state is reset so that each type code decodes a fresh even/odd pair rather
        // than reusing the previous case's frame.
        ResetPosition();
        Es(sim::AirbornePosition(c.tc, 5000, 48.123, 11.456, 0));
        clock.AdvanceSeconds(1);
        Es(sim::AirbornePosition(c.tc, 5000, 48.123, 11.456, 1));
        EXPECT_EQ(dec.CurrentText(), QStringLiteral("5000ft  B:48.1230  L:11.4560") + QLatin1String(c.suffix) +
                                       QStringLiteral("  "))
            << c.tc;
    }
    // Surface type codes 5 to 7 give radii in metres, and code 8 gives 0, as does code 0 below.
    const double surface[][2] = {{5, 7.5}, {6, 25}, {7, 185.2}, {8, 0}};
    for (const auto& s : surface) EXPECT_DOUBLE_EQ(EsContainmentRadius(static_cast<int>(s[0])), s[1]);
    EXPECT_DOUBLE_EQ(EsContainmentRadius(0), 0);
}

TEST_F(ExtendedSquitterTest, InvalidAltitudeKeepsTheOldOne)
{
    A().Altitude = 12300;
    // Q bit clear and C bits 000: an illegal Gillham code.
    Es(sim::AirbornePositionRaw(11, 0x400, 0, sim::CprEncode(48.1, 11.4, 0, false)));
    // The illegal code leaves the stored altitude alone. The text says "invalid ft" and carries
    // the "(old)" marker of the Gillham path.
    EXPECT_EQ(A().Altitude, 12300);
    EXPECT_TRUE(dec.CurrentText().startsWith(QStringLiteral("invalid ft  (old)  *  "))) << qPrintable(dec.CurrentText());
    // A Gillham altitude that is legal carries the marker too.
    Es(sim::AirbornePositionRaw(11, sim::EncodeAlt12Gillham(12000), 0, sim::CprEncode(48.1, 11.4, 0, false)));
    // A legal Gillham code is decoded and stored even though the text still marks it as old.
    EXPECT_EQ(A().Altitude, 12000);
    EXPECT_TRUE(dec.CurrentText().startsWith(QStringLiteral("12000ft  (old)  "))) << qPrintable(dec.CurrentText());
}

TEST_F(ExtendedSquitterTest, AltitudeOnlyMessage)
{
    // PaintTicks is set so that a repaint would be due. The zero repaints expected afterwards then
    // show that this message is not treated as a position.
    paintCounters.PaintTicks = 20;
    Es(sim::AltitudeOnly(sim::EncodeAlt12Q(7025)));
    EXPECT_EQ(Name(), QStringLiteral("Position        "));
    EXPECT_EQ(A().Altitude, 7025);
    EXPECT_EQ(dec.CurrentText(), QStringLiteral("7025ft  "));
    EXPECT_EQ(dec.CurrentMessageType(), 0);
    EXPECT_EQ(ev.repaints, 0);   // not a position message
    // TrackLast stays -1 because no track point is made without a position.
    EXPECT_EQ(A().TrackLast, -1);
}

TEST_F(ExtendedSquitterTest, SurfacePositionMarksTheAircraftOnTheGround)
{
    // A receiver position is set before the surface pair, giving the decoder a reference near the
    // airport for surface positions.
    SetReceiver(50.1, 8.6);
    A().Airborne = 1;
    Es(sim::SurfacePosition(7, 50.0334, 8.5706, 0));
    clock.AdvanceSeconds(2);
    Es(sim::SurfacePosition(7, 50.0334, 8.5706, 1));
    EXPECT_EQ(dec.CurrentText(), QStringLiteral("B:50.0334  L:8.5706 Rc<185m  "));
    EXPECT_EQ(dec.CurrentMessageType(), 3);
    // A surface position clears Airborne. CprKindOdd records that the odd frame was of the surface
    // kind.
    EXPECT_EQ(A().Airborne, 0);
    EXPECT_EQ(A().CprKindOdd, kCprSurface);
}

TEST_F(ExtendedSquitterTest, PublishedVelocityExamples)
{
    EsHex(kVelocityGround);
    // Speed is kept unrounded (about 159.2) but shown as a whole number. HD is the heading in
    // signed degrees and Var the vertical rate.
    EXPECT_EQ(dec.CurrentText(), QStringLiteral("V=159 HD=-177 Var=-832  "));
    EXPECT_NEAR(A().Speed, 159.2, 0.05);
    EXPECT_EQ(A().VertRate, -832);
    EXPECT_EQ(dec.CurrentMessageType(), 4);
    EXPECT_EQ(Name(), QStringLiteral("Airb. Velocity  "));

    EsHex(kVelocityAir);
    EXPECT_EQ(dec.CurrentText(), QStringLiteral("V=375 HD=-116 Var=-2304  "));
    EXPECT_DOUBLE_EQ(A().Speed, 375);
    EXPECT_EQ(A().VertRate, -2304);
    EXPECT_EQ(dec.CurrentMessageType(), 4);
}

TEST_F(ExtendedSquitterTest, GroundSpeedSubtypes)
{
    // Both raw speeds 0: nothing at all, vertical rate ignored.
    A().Speed = 77;
    A().VertRate = 640;
    // Both speed components are raw 0, so nothing is stored: the raw vertical rate 20 is ignored,
    // the message type stays 0 and no text is built.
    Es(sim::GroundVelocityRaw(1, 0, 0, 0, 0, 0, 20));
    EXPECT_DOUBLE_EQ(A().Speed, 77);
    EXPECT_DOUBLE_EQ(A().Heading, kHeadingUnknown);
    EXPECT_EQ(A().VertRate, 640);
    EXPECT_EQ(dec.CurrentMessageType(), 0);
    EXPECT_TRUE(dec.CurrentText().isEmpty());

    // A raw 0 component enters as -1: just west of north.
    Es(sim::GroundVelocityRaw(1, 0, 0, 0, 101, 0, 0));
    EXPECT_NEAR(A().Speed, std::sqrt(10001.0), 1e-9);
    EXPECT_NEAR(A().Heading, std::atan2(-1.0, 100.0), 1e-12);
    EXPECT_LT(A().Heading, 0);
    EXPECT_EQ(A().VertRate, 640);   // raw rate 0 stores nothing
    EXPECT_EQ(dec.CurrentText(), QStringLiteral("V=100 HD=-1 Var=640  "));
    EXPECT_EQ(dec.CurrentMessageType(), 4);

    // Supersonic: raw 2 east becomes 5, raw 1 north stays 1.
    Es(sim::GroundVelocityRaw(2, 0, 2, 0, 1, 0, 1));
    // A speed of 4 with a heading of exactly 90 degrees means the decoded east component is 4 and
    // the north component is 0.
    EXPECT_DOUBLE_EQ(A().Speed, 4);
    EXPECT_DOUBLE_EQ(A().Heading, std::numbers::pi / 2);
    // A raw vertical rate of 1 decodes to 0, because the rate is (raw - 1) * 64.
    EXPECT_EQ(A().VertRate, 0);
    EXPECT_EQ(dec.CurrentText(), QStringLiteral("V=4 HD=90 Var=0  "));

    // West and south.
    Es(sim::GroundVelocityRaw(1, 1, 101, 1, 101, 1, 65));
    EXPECT_NEAR(A().Speed, 100 * std::sqrt(2.0), 1e-9);
    EXPECT_NEAR(Deg(A().Heading), -135, 1e-9);
    EXPECT_EQ(A().VertRate, -4096);

    // Built from components.
    Es(sim::GroundVelocity(-300, 400, 1280));
    EXPECT_DOUBLE_EQ(A().Speed, 500);
    EXPECT_NEAR(Deg(A().Heading), Deg(std::atan2(-300.0, 400.0)), 1e-9);
    EXPECT_EQ(A().VertRate, 1280);
}

TEST_F(ExtendedSquitterTest, AirspeedSubtypes)
{
    A().Speed = 250;
    // Heading status 0: nothing.
    Es(sim::AirspeedRaw(3, 0, 768, 1, 300, 0, 10));
    EXPECT_DOUBLE_EQ(A().Speed, 250);
    EXPECT_DOUBLE_EQ(A().Heading, kHeadingUnknown);
    EXPECT_EQ(A().VertRate, 0);
    EXPECT_EQ(dec.CurrentMessageType(), 0);

    // Heading 768 units = 270 degrees = -90; airspeed 0 keeps the speed.
    Es(sim::AirspeedRaw(3, 1, 768, 0, 0, 0, 0));
    EXPECT_DOUBLE_EQ(A().Heading, -std::numbers::pi / 2);
    EXPECT_DOUBLE_EQ(A().Speed, 250);
    EXPECT_EQ(dec.CurrentText(), QStringLiteral("V=250 HD=-90 Var=0  "));
    EXPECT_EQ(dec.CurrentMessageType(), 4);

    // Supersonic airspeed in 4-kt units; heading below 180 stays positive.
    Es(sim::AirspeedRaw(4, 1, 256, 1, 101, 0, 2));
    EXPECT_DOUBLE_EQ(A().Speed, 400);
    EXPECT_DOUBLE_EQ(A().Heading, std::numbers::pi / 2);
    EXPECT_EQ(A().VertRate, 64);
}

// The heading of a ground velocity the aircraft sent before is not worked
// out again: whatever came in between, each message leaves exactly the
// arc tangent of its own components.
TEST_F(ExtendedSquitterTest, HeadingOfEveryGroundVelocityIsItsOwnArcTangent)
{
    // Each step pairs a message with the components it decodes to. The loop compares the heading
    // exactly against atan2 of those components, so no rounding or smoothing may creep in.
    const struct {
        sim::Me me;
        double ew, ns;   // the components as decoded; ns 0 with ew 0: an air velocity heading of -90
    } steps[] = {
        {sim::GroundVelocityRaw(1, 0, 101, 0, 201, 0, 0), 100, 200},
        {sim::GroundVelocityRaw(1, 0, 101, 0, 201, 0, 0), 100, 200},   // again
        {sim::GroundVelocityRaw(1, 1, 101, 0, 201, 0, 0), -100, 200},  // to the west
        {sim::GroundVelocityRaw(1, 1, 101, 1, 201, 0, 0), -100, -200}, // and south
        {sim::GroundVelocityRaw(1, 1, 101, 1, 202, 0, 0), -100, -201}, // one knot more
        {sim::GroundVelocityRaw(2, 0, 26, 0, 51, 0, 0), 100, 200},     // supersonic units, the first pair
        {sim::AirspeedRaw(3, 1, 768, 0, 0, 0, 0), 0, 0},               // a heading from the air
        {sim::GroundVelocityRaw(1, 0, 101, 0, 201, 0, 0), 100, 200},   // the first pair after it
        {sim::GroundVelocityRaw(1, 0, 0, 0, 201, 0, 0), -1, 200},      // no east speed: -1
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        Es(steps[i].me);
        // The airspeed step is marked with both components 0 and so selects -pi/2, the heading
        // that message itself carries.
        const double want = steps[i].ew == 0 && steps[i].ns == 0 ? -std::numbers::pi / 2
                                                                 : std::atan2(steps[i].ew, steps[i].ns);
        EXPECT_EQ(A().Heading, want) << i;
    }
    // A new aircraft in the slot: no heading until its own velocity, then
    // that velocity's.
    A().InUse = 0;
    table.Clear();
    AddAircraft(0x3C4A5B);
    EXPECT_EQ(A().Heading, kHeadingUnknown);
    // The raw bytes are wrapped in a DF17 frame with capability 5 for the new address and decoded
    // without the Es helper.
    Begin(sim::Df17(0x3C4A5B, 5, sim::GroundVelocityRaw(1, 1, 101, 1, 202, 0, 0).data()));
    dec.DecodeExtendedSquitter(0);
    EXPECT_EQ(A().Heading, std::atan2(-100.0, -201.0));
}

TEST_F(ExtendedSquitterTest, VelocitySubtypesWithoutMeaningChangeNothing)
{
    for (int st : {0, 5, 6, 7}) {
        sim::Me me = sim::GroundVelocityRaw(st, 0, 100, 0, 100, 1, 65);
        Es(me);
        EXPECT_EQ(Name(), QStringLiteral("??19-") + QString::number(st));
        EXPECT_DOUBLE_EQ(A().Heading, kHeadingUnknown);
        EXPECT_DOUBLE_EQ(A().Speed, 0);
        EXPECT_EQ(A().VertRate, 0);
        EXPECT_EQ(dec.CurrentMessageType(), 0);
        EXPECT_TRUE(dec.CurrentText().isEmpty());
    }
}

TEST_F(ExtendedSquitterTest, StatusMessagesDecodeNothing)
{
    A().Altitude = 1000;
    // Type 28 subtype 1 is named and logged. The log line is the name and its separating space
    // with no text after them.
    Es(sim::TypeOnly(28, 1));
    EXPECT_EQ(Name(), QStringLiteral("ES Airc. Status "));
    EXPECT_TRUE(dec.CurrentText().isEmpty());
    EXPECT_EQ(dec.CurrentMessageType(), 0);
    EXPECT_EQ(A().Altitude, 1000);
    EXPECT_EQ(logs.RunLogText(), QStringLiteral("ES Airc. Status  "));
}

TEST_F(ExtendedSquitterTest, CoarseTisBDoesNothingAndFineTisBDecodesAlike)
{
    // A DF18 frame with CF 3, decoded with argument 4, yields no name, text, log line or ident.
    Begin(sim::Df18(kAddress, 3, sim::Identification("TISB1").data()));
    dec.DecodeExtendedSquitter(4);
    EXPECT_EQ(Name(), QString());
    EXPECT_TRUE(dec.CurrentText().isEmpty());
    EXPECT_TRUE(logs.RunLogText().isEmpty());
    EXPECT_TRUE(A().Ident.IsEmpty());

    // With CF 2 and argument 3, the same identification is stored as a DF17 one would be, with
    // message type 1.
    Begin(sim::Df18(kAddress, 2, sim::Identification("TISB1").data()));
    dec.DecodeExtendedSquitter(3);
    EXPECT_EQ(A().Ident.Str(), QStringLiteral("TISB1   "));
    EXPECT_EQ(dec.CurrentMessageType(), 1);
}

TEST_F(ExtendedSquitterTest, SlotOutsideTheTableIsIgnored)
{
    // Both slots lie outside the table. The decode changes no text or message type, and the
    // fixture's own aircraft keeps its empty ident.
    for (int bad : {-1, table.MaxPlaneIndex + 1}) {
        BeginAs(sim::Df17(kAddress, 5, sim::Identification("KLM1023").data()), bad);
        dec.DecodeExtendedSquitter(0);
        EXPECT_EQ(dec.CurrentMessageType(), 0);
        EXPECT_TRUE(dec.CurrentText().isEmpty());
    }
    EXPECT_TRUE(A().Ident.IsEmpty());
}

TEST_F(ExtendedSquitterTest, NoTextIsBuiltWhenNothingWantsIt)
{
    // The listing is off and the log is closed, so no text is built, yet position, message type
    // and velocity are still decoded.
    in.Listing().DecodedListing = false;
    logs.open = false;
    EsHex(kPosOdd);
    clock.AdvanceSeconds(1);
    EsHex(kPosEven);
    EXPECT_TRUE(dec.CurrentText().isEmpty());
    EXPECT_TRUE(logs.RunLogText().isEmpty());
    EXPECT_EQ(dec.CurrentMessageType(), 3);
    EXPECT_NEAR(A().Lat, 52.2572, 5e-5);
    EsHex(kVelocityGround);
    EXPECT_EQ(dec.CurrentMessageType(), 4);
    EXPECT_TRUE(dec.CurrentText().isEmpty());
}

TEST_F(ExtendedSquitterTest, QuietPositionFramesAllocateNothing)
{
    // Counting allocations needs the AddressSanitizer build; elsewhere the test is skipped instead
    // of failing.
    if (!testsupport::AllocationCounter::Available())
        GTEST_SKIP() << "allocation counting needs the AddressSanitizer build";
    testsupport::AllocationCounter allocations;
    in.Listing().DecodedListing = false;
    logs.open = false;
    SetReceiver(50.1, 8.6);
    map->MarkAirport(50.0334, 8.5706);
    // All frames are built before counting starts, so the vector's own allocations are not
    // counted.
    std::vector<sim::Frame> frames;
    for (int k = 0; k < 20; ++k) {
        const double d = 0.001 * k;
        frames.push_back(sim::Df17(kAddress, 5, sim::AirbornePosition(11, 30000, 50.2 + d, 8.3 + d, k & 1).data()));
        frames.push_back(sim::Df17(kAddress, 5, sim::SurfacePosition(7, 50.0334, 8.5706, k & 1).data()));
        frames.push_back(sim::Df17(kAddress, 5, sim::GroundVelocity(100, 200, 640).data()));
        frames.push_back(sim::Df17(kAddress, 5, sim::Identification("ABC123").data()));
    }
    // The ident is learned once before counting, so the repeated identification frames change
    // nothing and send no ID line.
    Es(sim::Identification("ABC123"));   // the ident is known: no "ID" line
    allocations.Start();
    for (const auto& f : frames) {
        Begin(f);
        // Half a second between frames lets each even/odd position pair complete, so the track
        // grows during the counted loop.
        clock.AdvanceSeconds(0.5);
        dec.DecodeExtendedSquitter(0);
    }
    EXPECT_EQ(allocations.Stop(), 0);
    // More than 20 track points show that positions really were decoded while nothing was
    // allocated.
    EXPECT_GT(A().TrackLast, 20);
}

// ---- through the whole pass --------------------------------------------------------

class ExtendedSquitterPassTest : public OneAircraft {
protected:
    void Push(const sim::Frame& f)
    {
        // RawFrame is zero-initialised and then given the 14 bytes of the 112-bit frame and the
        // current time before it is stored for Decode.
        RawFrame raw{};
        std::memcpy(raw.Data, f.data(), 14);
        raw.Time = Now();
        in.StoreFrame(raw);
    }
};

TEST_F(ExtendedSquitterPassTest, FramesReachTheRecordsAndTheMsgLines)
{
    const uint32_t addr = 0x3C6586;
    Push(sim::Df17(addr, 5, sim::Identification("DLH9LA").data()));
    Push(sim::Df17(addr, 5, sim::AirbornePosition(11, 36000, 50.1234, 8.4321, 0).data()));
    dec.Decode();
    // The clock moves on between the two Decode passes, so the odd position arrives later than the
    // even one and completes the pair.
    clock.AdvanceSeconds(1);
    Push(sim::Df17(addr, 5, sim::AirbornePosition(11, 36025, 50.1301, 8.4402, 1).data()));
    Push(sim::Df17(addr, 5, sim::GroundVelocity(120, -350, -1024).data()));
    Push(sim::Df18(addr, 1, sim::Identification("XXX").data()));   // CF 1: not decoded
    dec.Decode();

    const int s = table.FindAircraft(static_cast<int>(addr));
    ASSERT_LT(s, table.Capacity());
    const AircraftRecord& a = table[s];
    EXPECT_EQ(a.Ident.Str(), QStringLiteral("DLH9LA  "));
    EXPECT_EQ(a.Altitude, 36025);
    EXPECT_NEAR(a.Lat, 50.1301, 1e-4);
    EXPECT_NEAR(a.Lon, 8.4402, 1e-4);
    // One completed pair makes one track point, at index 0.
    EXPECT_EQ(a.TrackLast, 0);
    EXPECT_NEAR(a.Speed, std::hypot(120.0, 350.0), 1e-9);
    EXPECT_EQ(a.VertRate, -1024);
    // Each MSG event is a pair of slot and message type. The lone first position has message type
    // 0 and sends no MSG line, so four decoded frames give three events.
    const QList<QPair<int, int>> expected{{s, 1}, {s, 3}, {s, 4}};
    EXPECT_EQ(ev.msgs, expected);
    EXPECT_EQ(ev.ids, QList<int>{s});
    // The listing shows the message names in place of the format's name.
    ASSERT_GE(logs.decoded.size(), 4);
    EXPECT_TRUE(logs.decoded[0].contains(QStringLiteral("Identification  "))) << qPrintable(logs.decoded[0]);
    EXPECT_TRUE(logs.decoded[0].contains(QStringLiteral("Id:DLH9LA    "))) << qPrintable(logs.decoded[0]);
    EXPECT_TRUE(logs.decoded[2].contains(QStringLiteral("Airb. Position  "))) << qPrintable(logs.decoded[2]);
    EXPECT_TRUE(logs.decoded[2].contains(QStringLiteral("36025ft  B:50.1301  L:8.4402 Rc<185m  ")))
        << qPrintable(logs.decoded[2]);
    EXPECT_TRUE(logs.decoded[3].contains(QStringLiteral("Airb. Velocity  "))) << qPrintable(logs.decoded[3]);
}

TEST_F(ExtendedSquitterPassTest, AnIdentificationWithAnUnknownCharacterStillSendsItsMsgLine)
{
    const uint32_t addr = 0x3C6586;
    // Code 63 is outside the character table and becomes '?' in the stored ident.
    Push(sim::Df17(addr, 5, sim::IdentificationRaw({4, 12, 8, 57, 63, 12, 1, 32}).data()));
    dec.Decode();
    const int s = table.FindAircraft(static_cast<int>(addr));
    ASSERT_LT(s, table.Capacity());
    EXPECT_EQ(table[s].Ident.Str(), QStringLiteral("DLH9?LA "));
    // Even with the '?' the frame still sends its MSG line with type 1, together with one ID
    // event.
    EXPECT_EQ(ev.msgs, (QList<QPair<int, int>>{{s, 1}}));
    EXPECT_EQ(ev.ids, QList<int>{s});
}

TEST_F(ExtendedSquitterPassTest, RunLogLineCarriesTheMessageNameAndTexts)
{
    // The pass fixture does not open the run log itself, so it is opened here before the frame is
    // pushed.
    logs.open = true;
    Push(sim::Df17(0x4840D6, 5, sim::Identification("KLM1023").data()));
    dec.Decode();
    EXPECT_TRUE(logs.RunLogText().contains(QStringLiteral("Identification   Id:KLM1023   "))) << qPrintable(logs.RunLogText());
}

}  // namespace
