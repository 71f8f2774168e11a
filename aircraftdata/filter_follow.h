#pragma once
// The filter window's core: it follows one aircraft by its address (the
// filter address, kept in the decoder, which passes that aircraft's decoded
// frames on), makes the state text shown for each of its frames, the age of
// the last one, and writes every frame of it, raw and decoded, to a log file
// of its own while the log is on.
#include <QFile>
#include <QString>
#include <QStringList>
#include <memory>

#include "intake/aircraft.h"
#include "intake/frames.h"
#include "intake/text_helpers.h"
#include "platform/tdatetime.h"
#include "aircraftdata/layer.h"

namespace korvantis::aircraftdata {

class FilterFollow {
public:
    // address is the decoder's filter address, which this object sets;
    // texts: how the state text writes the position.
    FilterFollow(int& address, const TextOptions& texts);
    ~FilterFollow();

    int Address() const { return address_; }
    // A new address: answers whether it changed (then the state text is
    // cleared and the age clock starts again).
    bool SetAddress(int address);
    // Whether text is an address the field takes: 1 to 6 hexadecimal digits.
    static bool ParseAddress(const QString& text, int& out);

    TDateTime LastUpdate = 0;
    // The seconds since LastUpdate as the age bar shows them, 0..20.
    int AgeBarValue(TDateTime now) const;
    static constexpr int kAgeBarMax = 20;

    // The ten lines of the state text for the aircraft in slot; the age
    // clock starts again.
    QStringList StateLines(int slot, const AircraftRecord& a);
    static constexpr int kStateLines = 10;

    // ---- the log ----
    // The folder of the log with a trailing "/"; ProgramDir() + "log/" when empty.
    QString Folder;
    // The header date format, switched to "yyyy_mm_dd" by the first start.
    HeaderDateFormat* HeaderDates = nullptr;
    bool LogOn() const { return file_ != nullptr; }
    // Creates the log file and writes its first line; the log is on only
    // when that worked.  Answers false with error set otherwise.  messages
    // gets the lines for the window's log memo.
    bool StartLog(TDateTime now, QStringList& messages, QString* error);
    // Closes the log; answers false with error set when its last lines
    // could not be written.
    bool StopLog(QString* error = nullptr);
    // Writes one frame to the log when it is on; answers false with error
    // set when the write failed (the log is then closed).
    bool LogFrame(const RawFrame& frame, const QString& decoded, QString* error);
    QString LogFileName() const { return name_; }

    // The log's line for a frame, without its line end.
    static QString LogLine(const RawFrame& frame, const QString& decoded);
    static QString LogFileNameFor(int address, TDateTime t);

private:
    int& address_;
    const TextOptions& texts_;
    std::unique_ptr<QFile> file_;
    QString name_;
};

}  // namespace korvantis::aircraftdata
