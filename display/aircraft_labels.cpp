/*
 * Builds the texts shown beside painted aircraft and in their info box: label lines, altitude,
 * climb sign, database text, the ICAO address and name/value rows. Short pieces are put together
 * in a LineBuilder, which widens Latin-1 bytes and writes integers digit by digit into a small
 * inline buffer, then becomes a QString once in Take. The public text functions wrap the Append
 * helpers. TwoLineLabel appends straight into two builders, while ThreeFourLineLabel and
 * InfoBoxRows join QStrings. Every vertical offset given to LabelLines::Add is scaled by s.
 */
#include "display/aircraft_labels.h"

#include <QVarLengthArray>
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "intake/text_helpers.h"
#include "platform/rounding.h"

namespace korvantis::display {

namespace {

// A label text put together in place and made into a string once.
class LineBuilder {
public:
    // Each byte goes through unsigned char, so bytes 128 to 255 become the same Latin-1 code
    // points instead of being sign-extended.
    void Latin1(const char* text, size_t length)
    {
        for (size_t i = 0; i < length; ++i) chars_.append(static_cast<char16_t>(static_cast<unsigned char>(text[i])));
    }
    template <size_t N>
    void Literal(const char (&text)[N])
    {
        // N - 1 leaves out the literal's terminating zero.
        Latin1(text, N - 1);
    }
    template <int N>
    void Text(const FixedText<N>& text)
    {
        Latin1(text.s, static_cast<size_t>(text.Length()));
    }
    // As QString::number writes it.
    void Number(int64_t value)
    {
        char digits[20];
        int n = 0;
        // The magnitude is taken in unsigned arithmetic, so the most negative int64 still gives
        // 9223372036854775808 without overflow; 20 digits hold any uint64.
        uint64_t u = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
        // Digits come out least significant first and are written back in reverse; do-while makes
        // 0 give "0". Example: -305 yields 5, 0, 3 and then "-305".
        do {
            digits[n++] = static_cast<char>('0' + u % 10);
            u /= 10;
        } while (u != 0);
        if (value < 0) chars_.append(u'-');
        while (n > 0) chars_.append(static_cast<char16_t>(digits[--n]));
    }
    QString Take() const { return QString(reinterpret_cast<const QChar*>(chars_.constData()), chars_.size()); }

private:
    QVarLengthArray<char16_t, 64> chars_;
};

void AppendAltitude(LineBuilder& b, const AircraftRecord& a, int shown, bool feetBelowTransition, int transAlt)
{
    // Being on the ground takes precedence over both altitude forms.
    if (a.Airborne == 0) {
        b.Literal("ground");
    } else if (feetBelowTransition && shown <= transAlt) {
        b.Number(shown);
    } else {
        b.Literal("F");
        b.Number(RoundHalfEven(shown / 100.0));
    }
}

void AppendClimbSign(LineBuilder& b, int vertRate)
{
    if (vertRate < 0)
        b.Literal("-");
    else if (vertRate > 0)
        b.Literal("+");
    else
        b.Literal(" ");
}

void AppendDatabaseText(LineBuilder& b, const AircraftRecord& a)
{
    // With no database entry nothing is appended, so the caller's builder is left as it was.
    if (!a.DbEntry.Known) return;
    b.Text(a.DbEntry.Registration);
    b.Literal("  ");
    b.Text(a.DbEntry.TypeCode);
}

} // namespace

QString AltitudeText(const AircraftRecord& a, int shown, bool feetBelowTransition, int transAlt)
{
    LineBuilder b;
    AppendAltitude(b, a, shown, feetBelowTransition, transAlt);
    return b.Take();
}

QString ClimbSign(int vertRate)
{
    if (vertRate < 0) return QStringLiteral("-");
    if (vertRate > 0) return QStringLiteral("+");
    return QStringLiteral(" ");
}

QString DatabaseText(const AircraftRecord& a)
{
    LineBuilder b;
    AppendDatabaseText(b, a);
    return b.Take();
}

QString Icao24Text(int address)
{
    // The address is masked to 24 bits, padded with zeros to six hex digits and uppercased: 0xabc
    // gives "000ABC".
    return QStringLiteral("%1").arg(address & 0xFFFFFF, 6, 16, QChar('0')).toUpper();
}

LabelLines TwoLineLabel(const AircraftRecord& a, int slot, int shown, int s)
{
    LineBuilder first, second;
    first.Number(slot);
    // The first line reads slot, two spaces, registration, two spaces, type; with no entry it is
    // the slot alone.
    if (a.DbEntry.Known) {
        first.Literal("  ");
        AppendDatabaseText(first, a);
    }
    // Passing false means an airborne aircraft's second line always shows a flight level, never
    // feet.
    AppendAltitude(second, a, shown, false, 0);
    AppendClimbSign(second, a.VertRate);
    // A speed of zero is left out, together with its separating spaces.
    if (a.Speed != 0) {
        second.Literal("  ");
        second.Number(RoundHalfEven(a.Speed));
    }
    LabelLines lines;
    lines.Add(3, -6 * s, first.Take());
    lines.Add(3, 6 * s, second.Take());
    return lines;
}

LabelLines ThreeFourLineLabel(const AircraftRecord& a, int slot, int shown, bool fourLines, int transAlt, int s,
                              const TextOptions& texts)
{
    LabelLines lines;
    lines.Add(5, -6 * s, QString::number(slot) + QStringLiteral("  ") + a.Ident.Str());
    // Without a database entry the ICAO address stands in angle brackets instead.
    lines.Add(5, 6 * s,
              a.DbEntry.Known ? DatabaseText(a) : QStringLiteral("<") + Icao24Text(a.Icao24) + QStringLiteral(">"));
    lines.Add(5, 18 * s, AltitudeText(a, shown, true, transAlt) + ClimbSign(a.VertRate));
    QString second;
    // Speed appears only together with a known heading, at x 41 on the altitude's row.
    if (a.Heading != kHeadingUnknown) {
        if (a.Speed != 0) second = QString::number(RoundHalfEven(a.Speed));
        second += QStringLiteral("  H") + FormatAngle(a.Heading, texts);
    }
    lines.Add(41, 18 * s, second);
    // The fourth line is added even with no squawk, as an empty string, so four-line labels always
    // have four lines.
    if (fourLines) lines.Add(5, 30 * s, a.ModeA != 0 ? QStringLiteral("Sqk: ") + a.ModeAText.Str() : QString());
    return lines;
}

std::vector<InfoRow> InfoBoxRows(const AircraftRecord& a, int slot, const QString& country,
                                 const TextOptions& texts)
{
    std::vector<InfoRow> rows;
    rows.push_back({QStringLiteral("Nr."), QString::number(slot)});
    rows.push_back({QStringLiteral("ICAO24"), Icao24Text(a.Icao24)});
    if (a.DbEntry.Known) rows.push_back({QStringLiteral("Regist."), a.DbEntry.Registration.Str()});
    if (!a.Ident.IsEmpty()) rows.push_back({QStringLiteral("Ident."), a.Ident.Str()});
    rows.push_back({QStringLiteral("Nation"), country});
    rows.push_back({QStringLiteral("Alt."), QString::number(a.Altitude) + QStringLiteral(" ft")});
    // A vertical rate of zero adds no row; the sign is written out explicitly for both directions.
    if (a.VertRate > 0)
        rows.push_back({QString(), QStringLiteral("+") + QString::number(a.VertRate) + QStringLiteral(" ft/min")});
    else if (a.VertRate < 0)
        rows.push_back({QString(), QStringLiteral("-") + QString::number(std::abs(static_cast<long long>(a.VertRate))) +
                                       QStringLiteral(" ft/min")});
    rows.push_back({QStringLiteral("Lat."), FormatCoordDeg(a.Lat, texts)});
    rows.push_back({QStringLiteral("Long."), FormatCoordDeg(a.Lon, texts)});
    if (a.Speed != 0)
        rows.push_back({QStringLiteral("Speed"), QString::number(RoundHalfEven(a.Speed)) + QStringLiteral(" kts")});
    if (a.Heading != kHeadingUnknown)
        rows.push_back({QStringLiteral("Head."), FormatAngle(a.Heading, texts) + kDegreeSign});
    if (a.DbEntry.Known) {
        rows.push_back({QStringLiteral("Type"), a.DbEntry.TypeCode.Str()});
        rows.push_back({QString(), a.DbEntry.TypeText.Str()});
    }
    if (a.ModeA != 0) rows.push_back({QStringLiteral("Squawk."), a.ModeAText.Str()});
    return rows;
}

int InfoBoxValueX(const Canvas& canvas, int s)
{
    // These are the row names from InfoBoxRows; the unnamed continuation rows have no label to
    // measure.
    static const char* const labels[] = {"Nr.", "ICAO24", "Regist.", "Ident.", "Nation", "Alt.",
                                         "Lat.", "Long.", "Speed",   "Head.",  "Type",   "Squawk."};
    int widest = 0;
    for (const char* label : labels) widest = std::max(widest, canvas.TextWidth(QString::fromLatin1(label)));
    // The gap after the widest label is the margin before the labels.
    return std::max(50 * s, 5 * s + widest + 5 * s);
}

}  // namespace korvantis::display
