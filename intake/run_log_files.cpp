#include "intake/run_log_files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <QFileInfo>

#include "platform/programdir.h"

namespace korvantis::intake {

namespace {

const char* BaseName(RunLogKind kind)
{
    switch (kind) {
    case RunLogKind::Main: return "log/logfile";
    case RunLogKind::Error: return "log/errorlog";
    case RunLogKind::Usb: return "log/UsbLog";
    }
    return "log/logfile";
}

// The minute a log was opened in, and the seconds added when that name is taken.
constexpr QStringView kNameStampPattern = u"-yymmdd-hhnn";
constexpr QStringView kNameSecondsPattern = u"-ss";
// Names tried before a log is given up (runs in the same second).
constexpr int kMaxNameTries = 1000;

// Cuts the file back to the end of its last whole line: a write that the
// disk stopped part of the way leaves no half line behind.  Cutting needs
// no room on the disk.
void CutToLastLine(const QString& name)
{
    QFile f(name);
    if (!f.open(QIODevice::ReadWrite))
        return;
    constexpr qint64 kChunk = 4096;
    qint64 end = f.size();
    while (end > 0) {
        const qint64 from = std::max<qint64>(0, end - kChunk);
        if (!f.seek(from))
            return;
        const QByteArray piece = f.read(end - from);
        if (piece.size() != end - from)
            return;
        const qsizetype lf = piece.lastIndexOf('\n');
        if (lf >= 0) {
            end = from + lf + 1;
            break;
        }
        end = from;
    }
    if (end != f.size())
        f.resize(end);
}

} // namespace

QString RunLogFileName(const QString& programDir, RunLogKind kind, TDateTime t)
{
    return programDir + QLatin1String(BaseName(kind)) + FormatDateTime(kNameStampPattern, t) +
           QStringLiteral(".txt");
}

QString RunLogHeader(RunLogKind kind)
{
    switch (kind) {
    case RunLogKind::Main: return QStringLiteral("Korvantis-LogFile    ");
    case RunLogKind::Error: return QStringLiteral("Korvantis-Error-LogFile    ");
    case RunLogKind::Usb: return QStringLiteral("Korvantis-USB-LogFile    ");
    }
    return QString();
}

// ---- RunLogFile ----

RunLogFile::~RunLogFile()
{
    if (file_)
        file_->close();
}

bool RunLogFile::Open(const QString& programDir, TDateTime t, const QString& caption, QStringView headerDatePattern)
{
    Close();
    Error.clear();
    // The minute's name first; a name already taken (an earlier run in the
    // same minute) gets the seconds, then a counter.  The file is made with
    // exclusive creation, so a name taken between a look and the opening
    // (another start in the same second) is never opened over: the next
    // name is tried instead.
    const QString minute = RunLogFileName(programDir, kind_, t);
    const QString stem = minute.left(minute.size() - 4) + FormatDateTime(kNameSecondsPattern, t);
    for (int k = 0; k < kMaxNameTries && !file_; ++k) {
        const QString name = k == 0   ? minute
                             : k == 1 ? stem + QStringLiteral(".txt")
                                      : stem + QLatin1Char('-') + QString::number(k) + QStringLiteral(".txt");
        name_ = name;
        auto file = std::make_unique<QFile>(name);
        if (file->open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            file_ = std::move(file);
            break;
        }
        // Anything at the name (a file, a folder, a link to nowhere) means
        // the name is taken; otherwise the file cannot be made at all.
        const QFileInfo held(name);
        if (!held.exists() && !held.isSymLink()) {
            Error = file->errorString();
            return false;
        }
    }
    if (!file_) {
        Error = QStringLiteral("no free file name");
        return false;
    }
    written_ = 0;
    headerBytes_ = 0;
    if (!WriteLine((RunLogHeader(kind_) + FormatDateTime(headerDatePattern, t)).toUtf8()) ||
        !WriteLine(caption.toUtf8()))
        return false;
    headerBytes_ = written_;
    return true;
}

bool RunLogFile::WriteLine(const QByteArray& line)
{
    if (!file_)
        return false;
    // A line goes to the file's buffer, or, when the buffer overflows or the
    // line is longer than it, to the file at once: a full disk or a size
    // limit then fails the write itself, not a later flush.
    errno = 0;
    if (file_->write(line) != line.size() || file_->write("\n", 1) != 1)
        return Fail(errno);
    written_ += line.size() + 1;
    return true;
}

bool RunLogFile::Flush()
{
    if (!file_)
        return false;
    errno = 0;
    if (!file_->flush())
        return Fail(errno);
    return true;
}

bool RunLogFile::Fail(int systemError)
{
    // A write cut short (the disk filled up after part of the bytes, a file
    // size limit) leaves Qt without a reason of its own; the system's then
    // says what happened.
    const QString generic = QFile().errorString();
    Error = file_->error() != QFileDevice::NoError ? file_->errorString() : QString();
    if ((Error.isEmpty() || Error == generic) && systemError != 0)
        Error = QString::fromLocal8Bit(std::strerror(systemError));
    if (Error.isEmpty())
        Error = QStringLiteral("write failed");
    file_->close();
    file_.reset();
    CutToLastLine(name_);
    return false;
}

bool RunLogFile::Close()
{
    if (!file_)
        return true;
    if (!Flush())
        return false;   // the flush failed and closed the file
    file_->close();
    file_.reset();
    // A log that holds nothing but its header is not kept.
    if (QFileInfo(name_).size() <= headerBytes_)
        QFile::remove(name_);
    return true;
}

// ---- RunLogFiles ----

RunLogFiles::RunLogFiles(InfoSink& info) : info_(info) {}

RunLogFiles::RunLogFiles(InfoSink& info, const HeaderDateFormat& headerDates, const ListingState& listing)
    : Listing(&listing), HeaderDates(&headerDates), info_(info)
{
}

void RunLogFiles::Report(const RunLogFile& f)
{
    const QString line = QStringLiteral("## log file closed after an error: ") + f.FileName() +
                         QStringLiteral(" (") + f.Error + QLatin1Char(')');
    info_.AddInfoLine(line);
}

void RunLogFiles::Start(RunLogFile& f, bool on)
{
    if (!on)
        return;
    const QStringView datePattern = HeaderDates ? QStringView(HeaderDates->Pattern()) : kSystemShortDatePattern;
    if (!f.Open(ProgramDir(), WallNow(), Caption, datePattern))
        Report(f);
}

void RunLogFiles::StartLog()
{
    Start(main_, LogMain);
    pending_.clear();
}

void RunLogFiles::StartErrorLog() { Start(error_, LogError); }
void RunLogFiles::StartUsbLog() { Start(usb_, LogUsb); }

void RunLogFiles::StopLog()
{
    if (!LogMain)
        return;
    if (!pending_.isEmpty())
        WriteLogLine(QString());
    Stop(main_);
}

void RunLogFiles::StopErrorLog()
{
    if (LogError)
        Stop(error_);
}

void RunLogFiles::StopUsbLog()
{
    if (LogUsb)
        Stop(usb_);
}

void RunLogFiles::Stop(RunLogFile& f)
{
    // The lines still in the buffer go out now; their loss is said like any
    // other failed write.
    if (!f.Close())
        Report(f);
}

void RunLogFiles::FlushAll()
{
    for (RunLogFile* f : {&main_, &error_, &usb_})
        if (f->IsOpen() && !f->Flush())
            Report(*f);
}

void RunLogFiles::Write(RunLogFile& f, const QByteArray& line)
{
    if (f.IsOpen() && !f.WriteLine(line))
        Report(f);
}

void RunLogFiles::WriteReceiveLog(const QByteArray& line)
{
    Write(usb_, line);
}

void RunLogFiles::WriteLog(const QString& text)
{
    if (main_.IsOpen())
        pending_ += text;
}

void RunLogFiles::WriteLogLine(const QString& text)
{
    if (!main_.IsOpen())
        return;
    pending_ += text;
    Write(main_, pending_.toUtf8());
    pending_.clear();
}

void RunLogFiles::WriteErrorLog(const QString& text)
{
    if (!error_.IsOpen())
        return;
    Write(error_, (FormatDateTime(kClockTimePattern, WallNow()) + QStringLiteral(" : ") + text).toUtf8());
    // Error lines are rare and matter most after a crash: out at once.
    if (error_.IsOpen() && !error_.Flush())
        Report(error_);
}

void RunLogFiles::ShowDecoded(const QString& text)
{
    if (Listing && Listing->DecodedListVisible)
        DecodedListLines << text;
}

// ---- list toggles ----

void ToggleRawListing(bool& ListAllFrames, InfoSink& info)
{
    ListAllFrames = !ListAllFrames;
    if (!ListAllFrames) {
        info.AddInfoLine(QStringLiteral("--RAW-data listing disabled"));
        info.AddInfoLine(QStringLiteral("--click to see frames RAW data"));
    } else {
        info.AddInfoLine(QStringLiteral("++RAW-data listing enabled"));
    }
}

void ToggleDecodedListing(bool& DecodedListing, QStringList& decodedLines)
{
    DecodedListing = !DecodedListing;
    if (!DecodedListing)
        decodedLines << QStringLiteral("--data listing disabled") << QStringLiteral("--click again to see decoded data");
    else
        decodedLines << QStringLiteral("++data listing enabled");
}

}  // namespace korvantis::intake
