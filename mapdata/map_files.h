#pragma once
// What the map-data loaders share: where they report, how they find their
// files below the program folder, and the small readers of numbers and
// fields of the text formats.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include "platform/info_sink.h"
#include "platform/path_no_case.h"
#include "mapdata/layer.h"

namespace korvantis::mapdata {

class MapDataHost {
public:
    explicit MapDataHost(InfoSink& info) : Info(info) {}
    virtual ~MapDataHost() = default;
    // The info list ("Memo1").
    InfoSink& Info;
    // A warning box with an OK button.
    virtual void Warn(const QString& text) = 0;
};

// The path of a file for a name as the loaders are given it ("extra/world1.txt",
// "ssb1/radarsites.txt", or a full path).  "\" counts as "/".  A relative
// name is looked up below the program folder first and then below the
// current folder; every part of the name is matched without regard to case.
// The answer is the path found, or the name below the program folder when
// there is none.
QString LocateMapFile(const QString& name);

// The names of the files of folder that match pattern ("*pts.txt"), without
// regard to case, sorted by name without regard to case, from every folder
// whose path equals folder without regard to case (a name found in two of
// them counts once).  Empty when there is no such folder.
QStringList MatchingFiles(const QString& folder, const QString& pattern);

// The largest data file a loader reads, far above the largest real one
// (the airport database, about 400 KB; a detailed region, a few MB).
constexpr qint64 kMapFileLimit = 256LL * 1024 * 1024;

// Reads the whole file for a loader.  On failure: the line "###load error: "
// + shownName and, when the file is there but cannot be read, the warning
// box "Datei " + shownName + " nicht auffindbar"; answers false.  A file of
// more than kMapFileLimit bytes is not read: the box "Datei " + shownName +
// " ist zu gross (" + size + " Bytes)" and the line "###load error: " +
// shownName + " too large: " + size + " bytes".
bool ReadMapFile(const QString& path, const QString& shownName, MapDataHost& host, QByteArray& out);

// Reports entries that did not fit into a table (nothing when count is 0):
// "###table full: " + count + " " + what + " of " + file + " not loaded".
void ReportNotLoaded(MapDataHost& host, long long count, const char* what, const QString& file);
// Reports lines a loader could not read (nothing when count is 0):
// "###" + count + " unreadable lines in " + file.
void ReportBadLines(MapDataHost& host, long long count, const QString& file);

// ---- readers over one line [p, end) ----

// A decimal number with an optional sign and "." as decimal point, the whole
// text (blanks and TABs around it allowed); no infinities or NaN.
bool ParseDecimal(const char* p, const char* end, double& out);
// An integer with an optional sign, the whole text (blanks around allowed),
// within 64 bits.
bool ParseInteger(const char* p, const char* end, long long& out);
// The next free-format number: blanks and TABs skipped, then the text up to
// the next blank, TAB or the end; p is moved past it.  False when there is
// no number there (p then stands at the token).
bool NextDecimal(const char*& p, const char* end, double& out);
bool NextInteger(const char*& p, const char* end, long long& out);

// A position in degrees lies on the globe: |lat| <= 90 and |lon| <= 180.
// The loaders refuse other positions as they refuse lines that do not parse.
inline bool OnGlobe(double latDegrees, double lonDegrees)
{
    return latDegrees >= -90.0 && latDegrees <= 90.0 && lonDegrees >= -180.0 && lonDegrees <= 180.0;
}

// Degrees to radians.
constexpr double kDegToRad = 3.14159265358979323846 / 180.0;

}  // namespace korvantis::mapdata
