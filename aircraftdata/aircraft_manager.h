#pragma once
// The files of the aircraft manager, below the program folder's "extra/":
// the list of unknown aircraft (one line per address the database did not
// know), the user's known-aircraft file (additions to the database) and the
// import of registration pages saved from the browser into that file.
// Messages go to the manager's log through Info; nothing here shows a window.
#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <filesystem>
#include <functional>

#include "platform/info_sink.h"
#include "aircraftdata/layer.h"

namespace korvantis::aircraftdata {

// One saved page, read.
struct PageResult {
    int Icao24 = 0;
    bool Known = false;      // a usable address (1..$FFFFFF) was read
    QString Registration;    // at most 16 characters
    QString TypeCode;        // 16
    QString TypeText;        // 32
};

// The cells of a page: those before the first data cell are header cells,
// the first data cell and all after it are data cells; at most 21 of either.
struct PageCells {
    QStringList Header;
    QStringList Data;
};
// Reads the cells of a page's text; each cell with its markup dropped,
// control characters (TAB and line ends among them) turned into blanks,
// runs of blanks made one, trimmed, and cut to kMaxCell characters.
PageCells ReadHtmlCells(const QByteArray& page);
PageResult PageFromCells(const PageCells& cells);
// The page file read; Known = false when it cannot be read.
PageResult ReadPageFile(const QString& file);
// A saved page's text: by its byte order mark, else the charset it
// declares, else UTF-8 when its bytes are that, else Windows-1252.
QString DecodePage(const QByteArray& page);

// A memo's content as loaded from its file.
struct ListText {
    enum State { NoFile, Corrupt, Loaded } Status = NoFile;
    QStringList Lines;
};

class AircraftManagerFiles {
public:
    static constexpr int kMaxCell = 256;
    static const char* const kUnknownFile;     // "extra/airframesunknown.txt"
    static const char* const kUnknownTemp;     // "extra/airframesunknown.tmp"
    static const char* const kKnownFile;       // "extra/icao24plus1.txt"
    static const char* const kKnownTemp;       // "extra/icao24plus1.tmp"

    // info: the main window's info list, told of pages that cannot be used.
    explicit AircraftManagerFiles(InfoSink& info) : info_(info) {}

    // The program folder, "/" at the end (ProgramDir() when empty).
    QString ProgramFolder;
    // The folder of the saved pages, "/" at the end.
    std::function<QString()> HtmlPath;
    // The manager's log (InfoMemo).
    std::function<void(const QString&)> Info;
    // The known-aircraft file changed (ExtraMemo is reloaded).
    std::function<void()> KnownChanged;
    // The unknown list changed (UfoMemo is reloaded).
    std::function<void()> UnknownChanged;

    QString Path(const char* relative) const;

    // The line of the unknown list: address, ":", country text, ":::" CR LF.
    static QByteArray UnknownLine(int address, const QString& country);
    // Adds the address unless listed already (the first six characters of a
    // line read as hexadecimal, a non-digit counting 0).  False with the
    // reason in error when the list cannot be read or written.
    bool AddUnknown(int address, const QString& country, QString* error);

    static ListText LoadList(const QString& file);
    ListText LoadUnknown() const { return LoadList(Path(kUnknownFile)); }
    ListText LoadKnown() const { return LoadList(Path(kKnownFile)); }

    // "Erase all UFOs": drops the lines whose characters 8 to 10 are "ufo".
    void EraseUfoLines();
    // Deletes the whole unknown list.  False after the message when it
    // could not be deleted.
    bool EraseUnknownList();
    // Drops the lines whose first six characters are those of text.  A
    // missing list is nothing to remove (no message).
    void RemoveUnknown(const QString& text);
    // Keeps the first line of each address in the known-aircraft file.
    void DropKnownDuplicates();

    // Imports the first saved page of the folder, if any; silent: no
    // message when there is none to import.  Answers true when a page was
    // imported.
    bool ImportNextPage(bool silent);

    // Pages that could be neither deleted nor moved aside; skipped for the
    // rest of the run.
    const QSet<QString>& SkippedPages() const { return skipped_; }

private:
    void Say(const QString& s) const
    {
        if (Info)
            Info(s);
    }
    // Writes the lines into temp and renames it over file; false after the
    // message when that fails (file is then as it was).
    bool Replace(const QString& temp, const QString& file, const QByteArray& text, const QString& what);
    bool AppendKnown(const PageResult& r);
    QString FirstPage() const;
    void MoveAside(const QString& page);

    // The addresses of the unknown list, read once and kept while the file
    // is as it was after the last read or append (same size, same time).
    struct UnknownIndex {
        bool Valid = false;
        std::uintmax_t Size = 0;
        std::filesystem::file_time_type Time{};
        QSet<int> Addresses;
    };
    // Whether the list file still is the one the index was built from.
    bool IndexCurrent(const QString& name) const;
    void RememberFileState(const QString& name);

    InfoSink& info_;
    QSet<QString> skipped_;
    UnknownIndex unknown_;
};

}  // namespace korvantis::aircraftdata
