#pragma once
// The program's run logs ("/L" main log, "/E" error log, "/U" receive log)
// and the decoded-data list's line collector.  Headless: the main window
// moves the collected lines into its list once a tick; a log closed after an
// error says so in the info list.
#include <QFile>
#include <QString>
#include <QStringList>
#include <memory>

#include "intake/listing_state.h"
#include "intake/run_logs.h"
#include "platform/info_sink.h"
#include "platform/tdatetime.h"
#include "intake/layer.h"

namespace korvantis::intake {

enum class RunLogKind { Main, Error, Usb };

// "log/logfile-yymmdd-hhnn.txt" and its kin, below programDir.
QString RunLogFileName(const QString& programDir, RunLogKind kind, TDateTime t);
// The first header line without its date.
QString RunLogHeader(RunLogKind kind);

// One log file: open from start to shutdown, buffered, every write checked.
class RunLogFile {
public:
    explicit RunLogFile(RunLogKind kind) : kind_(kind) {}
    ~RunLogFile();

    // Creates the file, with exclusive creation, and writes its two header
    // lines.  A file of an earlier run opened in the same minute is kept: the
    // new one gets the seconds and, if need be, a counter in its name.  Answers false (with Error set) when
    // the file cannot be made.  The first header line is dated by
    // headerDatePattern.
    bool Open(const QString& programDir, TDateTime t, const QString& caption,
              QStringView headerDatePattern = kSystemShortDatePattern);
    // Closes; a file holding only its header is deleted.  False (with Error
    // set) when the lines still buffered could not be written.
    bool Close();
    bool IsOpen() const { return file_ != nullptr; }
    // Writes one line (a line end is added).  A failing write, into the
    // buffer or out to the file, closes the log and answers false with Error
    // set to its cause.
    bool WriteLine(const QByteArray& line);
    bool Flush();

    QString FileName() const { return name_; }
    QString Error;

private:
    bool Fail(int systemError);
    RunLogKind kind_;
    std::unique_ptr<QFile> file_;
    QString name_;
    qint64 headerBytes_ = 0;
    qint64 written_ = 0;
};

class RunLogFiles : public RunLogs {
public:
    explicit RunLogFiles(InfoSink& info);
    // headerDates: the format the first header line is dated in; listing:
    // whether the decoded-data list is shown.
    RunLogFiles(InfoSink& info, const HeaderDateFormat& headerDates, const ListingState& listing);

    // Switches of the command line; the logs open only when their switch is set.
    bool LogMain = false;
    bool LogError = false;
    bool LogUsb = false;

    // Lines for the decoded-data list, collected for the window.
    QStringList DecodedListLines;
    // Whether the decoded-data list is shown; none: it is not.
    const ListingState* Listing = nullptr;

    // The main window's caption, the second header line of every log.
    QString Caption;
    // The format the first header line is dated in; the system's short date
    // format when none is given.
    const HeaderDateFormat* HeaderDates = nullptr;

    void StartLog();
    void StartErrorLog();
    void StartUsbLog();
    void StopLog();
    void StopErrorLog();
    void StopUsbLog();
    // Writes the buffered lines out (called by the main loop's rate step).
    void FlushAll();

    // RunLogs
    bool ReceiveLogOpen() const override { return usb_.IsOpen(); }
    void WriteReceiveLog(const QByteArray& line) override;
    bool LogOpen() const override { return main_.IsOpen(); }
    void WriteLog(const QString& text) override;
    void WriteLogLine(const QString& text) override;
    void WriteErrorLog(const QString& text) override;
    void ShowDecoded(const QString& text) override;

    const RunLogFile& MainFile() const { return main_; }
    const RunLogFile& ErrorFile() const { return error_; }
    const RunLogFile& UsbFile() const { return usb_; }
    const QString& PendingLine() const { return pending_; }

private:
    void Start(RunLogFile& f, bool on);
    void Stop(RunLogFile& f);
    void Write(RunLogFile& f, const QByteArray& line);
    void Report(const RunLogFile& f);
    InfoSink& info_;
    RunLogFile main_{RunLogKind::Main};
    RunLogFile error_{RunLogKind::Error};
    RunLogFile usb_{RunLogKind::Usb};
    QString pending_;
};

// The click toggles of the two lists: flip the flag and add the lines that
// say so to the list (the decoded-data list's collector).
void ToggleRawListing(bool& ListAllFrames, InfoSink& info);
void ToggleDecodedListing(bool& DecodedListing, QStringList& decodedLines);

}  // namespace korvantis::intake
