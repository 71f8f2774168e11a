/*
 * Tests the run logs written by RunLogFiles: the main frame log, the error log and the receive
 * (USB) log. Each test gets a fresh temporary program folder with a "log" subfolder, a clock fixed
 * at 31.01.2024 09:05:07, and an info sink that collects every message the logs report. Write
 * failures are caused on purpose by lowering the process's file size limit with FileSizeLimit for
 * the length of a block. The tests then check that a failing log closes itself, says so exactly
 * once, keeps only whole lines, and stays silent afterwards. The last test covers the two listing
 * toggles and the messages they give.
 */
#include <gtest/gtest.h>

#include "tests/qt_printers.h"
#include "tests/recording_info_sink.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "intake/run_log_files.h"
#include "platform/programdir.h"
#include "platform/tdatetime.h"

using namespace korvantis::platform;
using namespace korvantis::intake;

namespace {

// Lowers the largest file size this process may write, for a while.
class FileSizeLimit {
public:
    // Saves the current limit and signal handler so the destructor can put both back when the
    // object leaves its block.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &old_);
        // With SIGXFSZ ignored, a write past the limit fails with EFBIG instead of the signal
        // ending the test process.
        oldHandler_ = signal(SIGXFSZ, SIG_IGN);
        rlimit r = old_;
        // Only the soft limit is lowered and the hard limit is copied unchanged, so the destructor
        // may raise the soft limit back to its old value.
        r.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &r);
    }
    // Restoring in the destructor ties the limit to a block, so the file reads after it are not
    // cut short.
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &old_);
        signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

// Members are built in declaration order, and that order matters: the ScopedClock needs the clock,
// the reference to the sink's lines needs info, and logs needs info.
class RunLogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The "log" subfolder is made here because the log names are built under the program
        // folder's "log" folder (see the first test). ALogThatCannotBeMadeIsReportedOnce removes
        // it to make the opening fail.
        ASSERT_TRUE(tmp.isValid());
        dir = tmp.path() + QLatin1Char('/');
        ASSERT_TRUE(QDir(dir).mkdir(QStringLiteral("log")));
        SetProgramDir(dir);
        logs.Caption = QStringLiteral("Korvantis");
    }
    // Clears the program folder so it does not keep pointing at the temporary folder, which is
    // deleted with tmp.
    void TearDown() override { SetProgramDir(QString()); }

    // A file that cannot be opened returns the single line "<missing>", so a comparison fails with
    // readable output. The empty element after the closing newline is dropped: "a\nb\n" gives a,
    // b.
    QStringList Lines(const QString& path)
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return {QStringLiteral("<missing>")};
        QStringList l = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        if (!l.isEmpty() && l.last().isEmpty())
            l.removeLast();
        return l;
    }
    // Lists only files, sorted by name, so the test comparing several names relies on plain name
    // order.
    QStringList LogFolder() { return QDir(dir + QStringLiteral("log")).entryList(QDir::Files, QDir::Name); }

    QTemporaryDir tmp;
    QString dir;
    FakeClock clock{EncodeDateTime(2024, 1, 31, 9, 5, 7)};
    ScopedClock scoped{&clock};
    testsupport::RecordingInfoSink info;
    QStringList& infoLines = info.lines;
    RunLogFiles logs{info};
};

} // namespace

// The name takes the opening time as yyMMdd-hhmm: 2024-01-31 09:05:07 gives 240131-0905, and the
// seconds are left out.
TEST_F(RunLogsTest, NamesFollowTheMinuteOfOpening)
{
    const TDateTime t = EncodeDateTime(2024, 1, 31, 9, 5, 7);
    EXPECT_EQ(RunLogFileName(QStringLiteral("/p/"), RunLogKind::Main, t), QStringLiteral("/p/log/logfile-240131-0905.txt"));
    EXPECT_EQ(RunLogFileName(QStringLiteral("/p/"), RunLogKind::Error, t), QStringLiteral("/p/log/errorlog-240131-0905.txt"));
    EXPECT_EQ(RunLogFileName(QStringLiteral("/p/"), RunLogKind::Usb, t), QStringLiteral("/p/log/UsbLog-240131-0905.txt"));
}

// WriteLog adds text to the pending line and WriteLogLine adds its text and ends the line. The
// header is two lines, "<caption>-LogFile" with the date, then the caption.
TEST_F(RunLogsTest, MainLogKeepsFramesAndThePendingLine)
{
    logs.LogMain = true;
    logs.StartLog();
    ASSERT_TRUE(logs.LogOpen());
    logs.WriteLog(QStringLiteral("*8D4840D6202CC371C32CE0576098; "));
    logs.WriteLogLine(QStringLiteral("DF17:"));
    // The last frame's line is still pending at shutdown: StopLog writes it.
    logs.WriteLog(QStringLiteral("*5D4840D6; DF11:"));
    logs.StopLog();
    EXPECT_EQ(Lines(dir + QStringLiteral("log/logfile-240131-0905.txt")),
              (QStringList{QStringLiteral("Korvantis-LogFile    31.01.2024"), QStringLiteral("Korvantis"),
                           QStringLiteral("*8D4840D6202CC371C32CE0576098; DF17:"), QStringLiteral("*5D4840D6; DF11:")}));
}

// All three logs are opened and stopped with nothing written, so only their headers are in them.
// Stopping removes them, and that is not reported as an error.
TEST_F(RunLogsTest, LogsHoldingOnlyTheirHeaderAreDeleted)
{
    logs.LogMain = logs.LogError = logs.LogUsb = true;
    logs.StartLog();
    logs.StartErrorLog();
    logs.StartUsbLog();
    EXPECT_EQ(LogFolder().size(), 3);
    logs.StopLog();
    logs.StopErrorLog();
    logs.StopUsbLog();
    EXPECT_TRUE(LogFolder().isEmpty()) << LogFolder().join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(infoLines.isEmpty());
}

// The explicit length of 8 keeps the embedded zero byte in the array. The receive log is expected
// to store the bytes unchanged, zero and 0xff included, followed by a newline.
TEST_F(RunLogsTest, ErrorAndReceiveLogLines)
{
    logs.LogError = logs.LogUsb = true;
    logs.StartErrorLog();
    logs.StartUsbLog();
    logs.WriteErrorLog(QStringLiteral("Decode"));
    logs.WriteReceiveLog(QByteArray(">>\x1a\x32\x00\xff<<", 8));
    logs.StopErrorLog();
    logs.StopUsbLog();
    EXPECT_EQ(Lines(dir + QStringLiteral("log/errorlog-240131-0905.txt")),
              (QStringList{QStringLiteral("Korvantis-Error-LogFile    31.01.2024"), QStringLiteral("Korvantis"),
                           QStringLiteral("09:05:07 : Decode")}));
    QFile usb(dir + QStringLiteral("log/UsbLog-240131-0905.txt"));
    ASSERT_TRUE(usb.open(QIODevice::ReadOnly));
    EXPECT_TRUE(usb.readAll().endsWith(QByteArray(">>\x1a\x32\x00\xff<<\n", 9)));
}

// The date format is read when each log is opened. The main log, opened before the switch, keeps
// dd.mm.yyyy, and the error log, opened after it, gets yyyy/mm/dd.
TEST_F(RunLogsTest, HeadersAreDatedInTheHeaderFormatInForceAtOpening)
{
    HeaderDateFormat dates;
    logs.HeaderDates = &dates;
    logs.LogMain = logs.LogError = true;
    logs.StartLog();
    dates.SwitchTo(u"yyyy/mm/dd");   // as the first time tag does
    logs.StartErrorLog();
    logs.WriteLogLine(QStringLiteral("line"));
    logs.WriteErrorLog(QStringLiteral("Decode"));
    logs.StopLog();
    logs.StopErrorLog();
    EXPECT_EQ(Lines(dir + QStringLiteral("log/logfile-240131-0905.txt")).value(0),
              QStringLiteral("Korvantis-LogFile    31.01.2024"));
    EXPECT_EQ(Lines(dir + QStringLiteral("log/errorlog-240131-0905.txt")),
              (QStringList{QStringLiteral("Korvantis-Error-LogFile    2024/01/31"), QStringLiteral("Korvantis"),
                           QStringLiteral("09:05:07 : Decode")}));
}

// With LogMain, LogError and LogUsb left false, starting, writing and stopping make no file and
// keep no pending text.
TEST_F(RunLogsTest, SwitchedOffLogsWriteNothing)
{
    logs.StartLog();
    logs.StartErrorLog();
    logs.StartUsbLog();
    logs.WriteLog(QStringLiteral("x"));
    logs.WriteLogLine(QStringLiteral("y"));
    logs.WriteErrorLog(QStringLiteral("Decode"));
    EXPECT_FALSE(logs.LogOpen());
    EXPECT_FALSE(logs.ReceiveLogOpen());
    EXPECT_TRUE(logs.PendingLine().isEmpty());
    logs.StopLog();
    logs.StopErrorLog();
    logs.StopUsbLog();
    EXPECT_TRUE(LogFolder().isEmpty());
}

// The first run takes the plain minute name. Later runs in the same minute add the seconds
// ("-27"), and a run in the same second adds "-2" after that.
TEST_F(RunLogsTest, ARunInTheSameMinuteKeepsTheEarlierLog)
{
    // First run: one error line, closed.
    {
        RunLogFiles first{info};
        first.LogError = true;
        first.Caption = QStringLiteral("Korvantis");
        first.StartErrorLog();
        first.WriteErrorLog(QStringLiteral("first"));
        first.StopErrorLog();
    }
    // Second run 20 s later, third in the same second as the second.
    clock.AdvanceSeconds(20);
    for (const char* text : {"second", "third"}) {
        RunLogFiles again{info};
        again.LogError = true;
        again.StartErrorLog();
        again.WriteErrorLog(QString::fromLatin1(text));
        again.StopErrorLog();
    }
    // The name order follows the byte order: "-27-2" sorts before "-27." because '-' is 0x2D and
    // '.' is 0x2E.
    EXPECT_EQ(LogFolder(), (QStringList{QStringLiteral("errorlog-240131-0905-27-2.txt"),
                                        QStringLiteral("errorlog-240131-0905-27.txt"),
                                        QStringLiteral("errorlog-240131-0905.txt")}));
    EXPECT_EQ(Lines(dir + QStringLiteral("log/errorlog-240131-0905.txt")).last(), QStringLiteral("09:05:07 : first"));
    EXPECT_EQ(Lines(dir + QStringLiteral("log/errorlog-240131-0905-27.txt")).last(), QStringLiteral("09:05:27 : second"));
    EXPECT_EQ(Lines(dir + QStringLiteral("log/errorlog-240131-0905-27-2.txt")).last(), QStringLiteral("09:05:27 : third"));
}

// The 200-character error line fails at once. The main log lines are buffered, so they fail when
// the buffer is written or at FlushAll. Each failure gives one message, and the error log's comes
// first because it failed first.
TEST_F(RunLogsTest, AFailingWriteClosesTheLogWithOneLine)
{
    logs.LogError = logs.LogMain = true;
    logs.StartLog();
    logs.StartErrorLog();
    {
        // Files may not grow beyond 64 bytes: the header fits, the line not.
        FileSizeLimit limit(64);
        logs.WriteErrorLog(QString(200, QLatin1Char('x')));
        for (int i = 0; i < 100; ++i)
            logs.WriteLogLine(QStringLiteral("*8D4840D6202CC371C32CE0576098; DF17:"));
        logs.FlushAll();
    }
    // The first message names the error log and the second names the main log, which matches the
    // order in which the two failures happened.
    ASSERT_EQ(infoLines.size(), 2) << infoLines.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(infoLines[0].contains(QStringLiteral("errorlog-240131-0905.txt")));
    EXPECT_TRUE(infoLines[1].contains(QStringLiteral("logfile-240131-0905.txt")));
    EXPECT_FALSE(logs.LogOpen());
    // Closed logs stay quiet: no further lines, no further messages.
    logs.WriteErrorLog(QStringLiteral("Decode"));
    logs.WriteLogLine(QStringLiteral("x"));
    logs.StopLog();
    logs.StopErrorLog();
    EXPECT_EQ(infoLines.size(), 2);
}

// Both names are taken by dangling symbolic links, so a plain existence check on them answers
// false. The log still has to skip both names and end up on "-07-2", and neither link target may
// be created by writing through the link.
TEST_F(RunLogsTest, ALogIsCreatedNeverOpenedOverSomethingThatHoldsItsName)
{
    // Another start may take a name between a look and the opening; what
    // stands at a name when the log is made is never written through.  A
    // link to a file that does not exist yet stands for that other start:
    // it is there but answers no existence check.
    const QString elsewhere = tmp.path() + QStringLiteral("/elsewhere.txt");
    ASSERT_TRUE(QFile::link(elsewhere, dir + QStringLiteral("log/errorlog-240131-0905.txt")));
    ASSERT_TRUE(QFile::link(tmp.path() + QStringLiteral("/elsewhere-2.txt"),
                            dir + QStringLiteral("log/errorlog-240131-0905-07.txt")));
    logs.LogError = true;
    logs.StartErrorLog();
    // On failure, the collected info lines are printed to show why the opening did not succeed.
    ASSERT_TRUE(logs.ErrorFile().IsOpen()) << infoLines.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(logs.ErrorFile().FileName(), dir + QStringLiteral("log/errorlog-240131-0905-07-2.txt"));
    logs.WriteErrorLog(QStringLiteral("mine"));
    logs.StopErrorLog();
    EXPECT_FALSE(QFileInfo::exists(elsewhere));
    EXPECT_FALSE(QFileInfo::exists(tmp.path() + QStringLiteral("/elsewhere-2.txt")));
    EXPECT_EQ(Lines(dir + QStringLiteral("log/errorlog-240131-0905-07-2.txt")).last(),
              QStringLiteral("09:05:07 : mine"));
    EXPECT_TRUE(infoLines.isEmpty()) << infoLines.join(QLatin1Char('|')).toStdString();
}

// The receive line of 64 KiB is larger than both the buffer and the 256-byte limit, so it fails
// during the write call itself, and the log closes before any flush.
TEST_F(RunLogsTest, AWriteThatFailsItselfClosesTheLogAtOnce)
{
    // Lines are buffered; a line longer than the buffer, or one that makes
    // the buffer overflow, is written out at once and fails there, before
    // any flush.
    logs.LogMain = logs.LogUsb = true;
    logs.StartLog();
    logs.StartUsbLog();
    ASSERT_TRUE(logs.LogOpen());
    ASSERT_TRUE(logs.ReceiveLogOpen());
    {
        FileSizeLimit limit(256);
        logs.WriteReceiveLog(">>" + QByteArray(64 * 1024, 'x') + "<<");
        EXPECT_FALSE(logs.ReceiveLogOpen());
        ASSERT_EQ(infoLines.size(), 1) << infoLines.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(infoLines[0].startsWith(QStringLiteral("## log file closed after an error: ")));
        EXPECT_TRUE(infoLines[0].contains(QStringLiteral("UsbLog-240131-0905.txt")));
        // The report names the cause, not an unknown error.
        const QString cause = QStringLiteral(" (") + QString::fromLocal8Bit(std::strerror(EFBIG)) + QLatin1Char(')');
        // The report is expected to end with the system's text for EFBIG in parentheses, the same
        // error the ignored SIGXFSZ leaves behind.
        EXPECT_TRUE(infoLines[0].endsWith(cause)) << infoLines[0].toStdString();

        int written = 0;
        // The cap of 10000 writes keeps the loop from running forever if the main log never fails.
        // EXPECT_LT then shows that it did fail before the cap.
        while (logs.LogOpen() && written < 10000) {
            logs.WriteLogLine(QStringLiteral("*8D4840D6202CC371C32CE0576098; DF17:"));
            ++written;
        }
        EXPECT_FALSE(logs.LogOpen());
        EXPECT_LT(written, 10000);
        ASSERT_EQ(infoLines.size(), 2) << infoLines.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(infoLines[1].contains(QStringLiteral("logfile-240131-0905.txt")));
        EXPECT_TRUE(infoLines[1].endsWith(cause)) << infoLines[1].toStdString();
    }
    // Closed logs stay quiet; the flush and the stop report nothing more.
    logs.WriteReceiveLog(">>y<<");
    logs.WriteLog(QStringLiteral("x"));
    logs.WriteLogLine(QStringLiteral("x"));
    EXPECT_TRUE(logs.PendingLine().isEmpty());
    logs.FlushAll();
    logs.StopLog();
    logs.StopUsbLog();
    EXPECT_EQ(infoLines.size(), 2);
    // What reached the files before the failure stays there.
    EXPECT_EQ(Lines(dir + QStringLiteral("log/logfile-240131-0905.txt")).first(),
              QStringLiteral("Korvantis-LogFile    31.01.2024"));
    EXPECT_EQ(Lines(dir + QStringLiteral("log/UsbLog-240131-0905.txt")).first(),
              QStringLiteral("Korvantis-USB-LogFile    31.01.2024"));
}

// Error lines are written at once, so under the limit only the buffered main log has anything left
// to write at StopLog. That gives one message, and the error log closes normally.
TEST_F(RunLogsTest, AFlushThatFailsAtTheCloseIsReportedToo)
{
    // The last lines wait in the buffer until the log is stopped; when they
    // cannot be written then, the loss is said, once per log.
    logs.LogMain = logs.LogError = true;
    logs.StartLog();
    logs.StartErrorLog();
    logs.WriteErrorLog(QStringLiteral("before"));   // error lines go out at once
    for (int i = 0; i < 20; ++i)
        logs.WriteLogLine(QStringLiteral("*8D4840D6202CC371C32CE0576098; DF17:"));
    logs.WriteLog(QStringLiteral("pending"));
    {
        FileSizeLimit limit(64);
        logs.StopLog();
        logs.StopErrorLog();
    }
    ASSERT_EQ(infoLines.size(), 1) << infoLines.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(infoLines[0].startsWith(QStringLiteral("## log file closed after an error: ")));
    EXPECT_TRUE(infoLines[0].contains(QStringLiteral("logfile-240131-0905.txt")));
    EXPECT_FALSE(logs.LogOpen());
    // The error log had nothing waiting and closed cleanly.
    EXPECT_EQ(Lines(dir + QStringLiteral("log/errorlog-240131-0905.txt")).last(), QStringLiteral("09:05:07 : before"));
    // A second StopLog on an already closed log must not report the failure again.
    logs.StopLog();
    EXPECT_EQ(infoLines.size(), 1);
}

// In every case the file must end with a newline and hold the header and then line0, line1 and so
// on in sequence. So the failed write leaves no partial line at the end and no gap between lines.
TEST_F(RunLogsTest, AMainLogStoppedByAFullDiskEndsWithItsLastWholeLine)
{
    const QString line = QStringLiteral("*8D4840D6202CC371C32CE0576098; DF17: ICAO 4840D6 ident KLM1023");
    const struct {
        const char* what;
        rlim_t limit;
        bool untilClosed;   // lines go on until a write fails; else the stop's flush fails
    } cases[] = {
        {"a write that overflows the buffer", 20000, true},
        {"a write longer than what is left", 777, true},
        {"the flush at the stop", 1000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The folder is removed and made again, and the messages are cleared for each case,
        // because the same logs object is reused from one case to the next.
        QDir(dir + QStringLiteral("log")).removeRecursively();
        ASSERT_TRUE(QDir(dir).mkdir(QStringLiteral("log")));
        infoLines.clear();
        logs.LogMain = true;
        logs.StartLog();
        ASSERT_TRUE(logs.LogOpen());
        {
            FileSizeLimit limit(c.limit);
            int written = 0;
            if (c.untilClosed) {
                while (logs.LogOpen() && written < 100000) {
                    logs.WriteLogLine(line + QString::number(written));
                    ++written;
                }
            } else {
                for (; written < 200; ++written)
                    logs.WriteLogLine(line + QString::number(written));
            }
            logs.StopLog();
        }
        ASSERT_EQ(infoLines.size(), 1) << infoLines.join(QLatin1Char('|')).toStdString();
        const QString name = dir + QStringLiteral("log/logfile-240131-0905.txt");
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        ASSERT_FALSE(bytes.isEmpty());
        EXPECT_TRUE(bytes.endsWith('\n'));
        const QStringList lines = Lines(name);
        ASSERT_GE(lines.size(), 2);
        EXPECT_EQ(lines[0], QStringLiteral("Korvantis-LogFile    31.01.2024"));
        for (int i = 2; i < lines.size(); ++i)
            ASSERT_EQ(lines[i], line + QString::number(i - 2)) << i;
    }
}

TEST_F(RunLogsTest, ALogThatCannotBeMadeIsReportedOnce)
{
    // Without the "log" folder the file cannot be made. The failure is reported once, and the
    // writes and stop that follow add no further message.
    ASSERT_TRUE(QDir(dir).rmdir(QStringLiteral("log")));
    logs.LogMain = true;
    logs.StartLog();
    EXPECT_FALSE(logs.LogOpen());
    ASSERT_EQ(infoLines.size(), 1);
    logs.WriteLogLine(QStringLiteral("x"));
    logs.StopLog();
    EXPECT_EQ(infoLines.size(), 1);
}

// ShowDecoded checks the Listing state at each call, so only the line given while
// DecodedListVisible is true is kept.
TEST_F(RunLogsTest, DecodedLinesOnlyWhileTheListIsShown)
{
    ListingState shown;
    shown.DecodedListVisible = false;
    logs.Listing = &shown;
    logs.ShowDecoded(QStringLiteral("hidden"));
    shown.DecodedListVisible = true;
    logs.ShowDecoded(QStringLiteral("shown"));
    EXPECT_EQ(logs.DecodedListLines, QStringList{QStringLiteral("shown")});
}

TEST(ListToggles, ClicksSwitchAndSaySo)
{
    bool raw = false;
    testsupport::RecordingInfoSink info;
    // Turning raw listing on gives one message, and turning it off gives two: the disabled line
    // and a hint.
    ToggleRawListing(raw, info);
    EXPECT_TRUE(raw);
    ToggleRawListing(raw, info);
    EXPECT_FALSE(raw);
    EXPECT_EQ(info.lines, (QStringList{QStringLiteral("++RAW-data listing enabled"), QStringLiteral("--RAW-data listing disabled"),
                                  QStringLiteral("--click to see frames RAW data")}));
    bool decoded = true;
    QStringList decodedLines;
    // Decoded listing starts on and is toggled twice, so it ends on. Turning it off added two
    // lines and turning it on added one.
    ToggleDecodedListing(decoded, decodedLines);
    ToggleDecodedListing(decoded, decodedLines);
    EXPECT_TRUE(decoded);
    EXPECT_EQ(decodedLines, (QStringList{QStringLiteral("--data listing disabled"), QStringLiteral("--click again to see decoded data"),
                                  QStringLiteral("++data listing enabled")}));
}
