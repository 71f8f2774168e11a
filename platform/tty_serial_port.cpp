#include "platform/tty_serial_port.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

// The kernel's own termios (termios2 carries any baud rate); <termios.h>
// would clash with it and is not used here.
#include <asm/termbits.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace korvantis::platform {

namespace {

QString SystemErrorText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// "ttyUSB0" is /dev/ttyUSB0; a path stays as it is.
QString SystemLocation(const QString& port)
{
    if (port.startsWith(QLatin1Char('/')) || port.startsWith(QLatin1String("./")) || port.startsWith(QLatin1String("../")))
        return port;
    return QStringLiteral("/dev/") + port;
}

// The lock file the serial ports of this machine share: LCK..<name> in
// the first lock folder that may be written.
QString LockFilePath(const QString& location)
{
    QString name = location;
    if (name.startsWith(QLatin1String("/dev/")))
        name.remove(0, 5);
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    const QString folders[] = {QStringLiteral("/var/lock"), QStringLiteral("/etc/locks"), QStringLiteral("/var/spool/locks"),
                               QStringLiteral("/var/spool/uucp"), QDir::tempPath()};
    for (const QString& f : folders) {
        const QFileInfo info(f);
        if (info.isDir() && info.isReadable() && info.isWritable())
            return f + QStringLiteral("/LCK..") + name;
    }
    return QString();
}

int Ioctl(int fd, unsigned long request, void* arg)
{
    int r;
    do
        r = ::ioctl(fd, request, arg);
    while (r < 0 && errno == EINTR);
    return r;
}

constexpr size_t kChunk = 64 * 1024;
// The shortest gathering of the reader, ms (see Open).
constexpr int kShortestGatherMs = 64;

} // namespace

TtySerialPort::TtySerialPort() = default;
TtySerialPort::~TtySerialPort() { Close(); }

void TtySerialPort::SetError(const QString& text)
{
    std::lock_guard<std::mutex> lock(mu_);
    error_ = text;
}

void TtySerialPort::SetLost(const QString& text)
{
    std::lock_guard<std::mutex> lock(mu_);
    error_ = lost_ = text;
}

QString TtySerialPort::ErrorString() const
{
    std::lock_guard<std::mutex> lock(mu_);
    return error_.isEmpty() ? QStringLiteral("No error") : error_;
}

QString TtySerialPort::LossReason() const
{
    std::lock_guard<std::mutex> lock(mu_);
    return lost_;
}

bool TtySerialPort::Open(const SerialSettings& s)
{
    if (IsOpen())
        Close();
    SetError(QString());
    if (s.BaudRate <= 0) {
        SetError(QStringLiteral("Invalid baud rate value"));
        return false;
    }
    const QString location = SystemLocation(s.Port);
    const QString lockPath = LockFilePath(location);
    if (lockPath.isEmpty()) {
        SetError(QStringLiteral("Permission error while creating lock file"));
        return false;
    }
    auto lock = std::make_unique<QLockFile>(lockPath);
    if (!lock->tryLock()) {
        SetError(QStringLiteral("Permission error while locking the device"));
        return false;
    }
    const int fd = ::open(location.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        SetError(SystemErrorText(errno));
        return false;
    }
    auto fail = [&](int error) {
        SetError(SystemErrorText(error));
        ::close(fd);
        return false;
    };
    termios2 old{};
    if (Ioctl(fd, TCGETS2, &old) != 0)
        return fail(errno);

    termios2 t = old;
    // Raw 8N1: no echo, no signals, no line editing, no conversions, no
    // software handshake.
    t.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY | INPCK);
    t.c_oflag &= ~OPOST;
    t.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    t.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS | CBAUD | (CBAUD << IBSHIFT));
    t.c_cflag |= CS8 | CLOCAL | CREAD | BOTHER;
    if (s.HardwareFlow)
        t.c_cflag |= CRTSCTS;
    t.c_ispeed = t.c_ospeed = static_cast<speed_t>(s.BaudRate);
    // A read without bytes answers "try again"; a read of 0 bytes means
    // the line hung up.
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    if (Ioctl(fd, TCSETS2, &t) != 0)
        return fail(errno);

    // Modem lines are missing on some devices (pseudo-terminals); that is
    // no reason to refuse the port.
    int lines = 0;
    if (Ioctl(fd, TIOCMGET, &lines) == 0) {
        lines = s.Dtr ? lines | TIOCM_DTR : lines & ~TIOCM_DTR;
        if (!s.HardwareFlow)
            lines = s.Rts ? lines | TIOCM_RTS : lines & ~TIOCM_RTS;
        Ioctl(fd, TIOCMSET, &lines);
    }

    const int wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake < 0) {
        const int error = errno;
        Ioctl(fd, TCSETS2, &old);
        return fail(error);
    }
    // Others keep off the line while it is ours.
    Ioctl(fd, TIOCEXCL, nullptr);

    saved_.assign(reinterpret_cast<const unsigned char*>(&old), reinterpret_cast<const unsigned char*>(&old) + sizeof old);
    {
        std::lock_guard<std::mutex> guard(mu_);
        ring_.assign(static_cast<size_t>(std::max(s.ReaderBufferSize, 1)), 0);
        spill_.resize(kChunk);
        head_ = count_ = 0;
        overflow_ = 0;
        readerEnded_ = false;
        stopping_ = false;
        timedReaders_ = 0;
        error_.clear();
        lost_.clear();
    }
    // The gathering: as long as the line's rate (baud / 10 bytes a second)
    // takes to fill a quarter of the driver's buffer, at most
    // ReaderGatherMs.  A line that fills it in less than kShortestGatherMs
    // is read as its bytes come: its sender may hand over tens of
    // milliseconds of bytes at once after a late wake-up, and on top of a
    // gathered quarter that overruns the driver.
    const size_t gatherBytes = static_cast<size_t>(std::max(s.InputBufferSize, 4)) / 4;
    const double fillUs = static_cast<double>(gatherBytes) * 10.0 / s.BaudRate * 1e6;
    const double longestUs = std::max(s.ReaderGatherMs, 0) * 1000.0;
    const auto gather = std::chrono::microseconds(
        fillUs >= kShortestGatherMs * 1000.0 ? static_cast<int64_t>(std::min(fillUs, longestUs)) : 0);
    fd_ = fd;
    wake_ = wake;
    lock_ = std::move(lock);
    readerWakeups_ = 0;
    readerRunning_ = true;
    reader_ = std::thread([this, fd, wake, gather, gatherBytes] { ReaderLoop(fd, wake, gather, gatherBytes); });
    return true;
}

void TtySerialPort::StopReader()
{
    if (reader_.joinable()) {
        {
            std::lock_guard<std::mutex> lock(mu_);
            stopping_ = true;
        }
        gather_.notify_all();
        const uint64_t one = 1;
        while (::write(wake_, &one, sizeof one) < 0 && errno == EINTR) {
        }
        reader_.join();
    }
    readerRunning_ = false;
}

void TtySerialPort::Close()
{
    if (fd_ < 0)
        return;
    StopReader();
    // Both buffers are cleared before every close; the line gets its
    // former settings back.
    Flush(TCIOFLUSH);
    if (saved_.size() == sizeof(termios2)) {
        termios2 old;
        std::memcpy(&old, saved_.data(), sizeof old);
        Ioctl(fd_, TCSETS2, &old);
    }
    Ioctl(fd_, TIOCNXCL, nullptr);
    ::close(fd_);
    ::close(wake_);
    fd_ = wake_ = -1;
    lock_.reset();
    std::lock_guard<std::mutex> guard(mu_);
    std::vector<char>().swap(ring_);
    std::vector<char>().swap(spill_);
    head_ = count_ = 0;
    readerEnded_ = false;
    lost_.clear();
}

size_t TtySerialPort::DrainLocked(int& error)
{
    size_t total = 0;
    error = 0;
    for (;;) {
        const size_t cap = ring_.size();
        const size_t tail = (head_ + count_) % cap;
        const size_t room = count_ == cap ? 0 : (tail >= head_ ? cap - tail : head_ - tail);
        char* dst = room > 0 ? ring_.data() + tail : spill_.data();
        const size_t want = room > 0 ? room : spill_.size();
        const ssize_t n = ::read(fd_, dst, want);
        if (n > 0) {
            if (room > 0)
                count_ += static_cast<size_t>(n);
            else
                overflow_ += n;
            total += static_cast<size_t>(n);
            // A read that did not fill its room took all the driver had:
            // no second read that would only answer "try again".
            if (static_cast<size_t>(n) < want)
                break;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN)
            break;
        // Hung up (0 bytes) or failed: the device is gone.
        error = n == 0 ? EIO : errno;
        break;
    }
    return total;
}

void TtySerialPort::CatchUpLocked()
{
    // A device that went away is the reader's to report; what it left in
    // the buffer is still there to read.
    if (readerEnded_)
        return;
    // A loss met here is met by the reader too, which reports it.
    int error = 0;
    if (DrainLocked(error) > 0)
        arrived_.notify_all();
}

void TtySerialPort::ReaderLoop(int fd, int wake, std::chrono::microseconds gather, size_t gatherBytes)
{
    pthread_setname_np(pthread_self(), "serial reader");
    // Gatherings in a row that found nothing new (the caller took the
    // bytes, or the line fell silent) before the thread waits in poll for
    // the line again.
    constexpr int kEmptyGatherings = 2;
    pollfd fds[2] = {{fd, POLLIN, 0}, {wake, POLLIN, 0}};
    bool stop = false;
    while (!stop) {
        fds[0].revents = fds[1].revents = 0;
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            SetLost(SystemErrorText(errno));
            break;
        }
        readerWakeups_.fetch_add(1, std::memory_order_relaxed);
        if (fds[1].revents != 0)
            break;
        if ((fds[0].revents & POLLNVAL) != 0) {
            SetLost(SystemErrorText(EBADF));
            break;
        }
        if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) == 0)
            continue;
        // The bytes are taken at once, then after each gathering while the
        // line delivers: a line that hands over a few bytes at a time is
        // read once a gathering rather than once for every few bytes.  A
        // read that took a quarter of the driver's buffer (a fast line, or
        // a wake-up that came late) goes on at once; a close ends the
        // wait, and so does a timed read that waits for bytes (the thread
        // then waits in poll, which wakes it as they come).
        int empty = 0;
        bool first = true, ended = false;
        std::unique_lock<std::mutex> lock(mu_);
        for (;;) {
            // The read happens under the lock, so a purge never meets
            // bytes that left the driver and have not reached the buffer.
            int error = 0;
            const size_t took = DrainLocked(error);
            if (error != 0) {
                error_ = SystemErrorText(error);
                lost_ = error_;
                readerEnded_ = true;
                ended = true;
            }
            if (took > 0 || ended)
                arrived_.notify_all();
            if (ended)
                break;
            // A line that signals trouble without failing a read is not
            // polled in a spin.
            if (first && took == 0 && (fds[0].revents & (POLLHUP | POLLERR)) != 0) {
                lock.unlock();
                QThread::msleep(10);
                break;
            }
            first = false;
            empty = took > 0 ? 0 : empty + 1;
            if (empty > kEmptyGatherings || gather.count() == 0)
                break;
            if (took >= gatherBytes)
                continue;
            if (gather_.wait_for(lock, gather, [this] { return stopping_ || timedReaders_ > 0; }))
                break;
            readerWakeups_.fetch_add(1, std::memory_order_relaxed);
        }
        stop = ended || (lock.owns_lock() && stopping_);
    }
    std::lock_guard<std::mutex> lock(mu_);
    readerEnded_ = true;
    readerRunning_ = false;
    arrived_.notify_all();
}

qint64 TtySerialPort::TakeLocked(char* dst, qint64 max)
{
    const size_t cap = ring_.size();
    size_t want = static_cast<size_t>(std::min<qint64>(max, static_cast<qint64>(count_)));
    const size_t total = want;
    while (want > 0) {
        const size_t n = std::min(want, cap - head_);
        std::memcpy(dst, ring_.data() + head_, n);
        dst += n;
        want -= n;
        count_ -= n;
        head_ = count_ == 0 ? 0 : (head_ + n) % cap;
    }
    if (count_ == 0)
        head_ = 0;
    return static_cast<qint64>(total);
}

void TtySerialPort::ClearInputLocked()
{
    head_ = count_ = 0;
}

void TtySerialPort::Flush(int queue)
{
    Ioctl(fd_, TCFLSH, reinterpret_cast<void*>(static_cast<intptr_t>(queue)));
}

void TtySerialPort::Purge()
{
    if (fd_ < 0)
        return;
    std::lock_guard<std::mutex> lock(mu_);
    Flush(TCIOFLUSH);
    ClearInputLocked();
}

void TtySerialPort::PurgeInput()
{
    if (fd_ < 0)
        return;
    std::lock_guard<std::mutex> lock(mu_);
    Flush(TCIFLUSH);
    ClearInputLocked();
}

qint64 TtySerialPort::BytesWaiting()
{
    if (fd_ < 0)
        return 0;
    std::lock_guard<std::mutex> lock(mu_);
    CatchUpLocked();
    return static_cast<qint64>(count_);
}

qint64 TtySerialPort::Read(char* dst, qint64 max)
{
    if (fd_ < 0 || max <= 0)
        return 0;
    std::lock_guard<std::mutex> lock(mu_);
    if (static_cast<qint64>(count_) < max)
        CatchUpLocked();
    return TakeLocked(dst, max);
}

QByteArray TtySerialPort::ReadTimed(qint64 max, int timeoutMs)
{
    QByteArray out;
    if (fd_ < 0 || max <= 0)
        return out;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    std::unique_lock<std::mutex> lock(mu_);
    CatchUpLocked();
    bool waiting = false;
    for (;;) {
        if (count_ > 0) {
            const qsizetype old = out.size();
            const qint64 want = std::min<qint64>(max - old, static_cast<qint64>(count_));
            out.resize(old + want);
            TakeLocked(out.data() + old, want);
        }
        if (out.size() >= max || readerEnded_)
            break;
        if (!waiting) {
            // The reader takes the bytes as they come while this waits.
            waiting = true;
            ++timedReaders_;
            gather_.notify_all();
        }
        if (arrived_.wait_until(lock, deadline) == std::cv_status::timeout && count_ == 0)
            break;
    }
    if (waiting)
        --timedReaders_;
    return out;
}

qint64 TtySerialPort::DriverQueued() const
{
    int queued = 0;
    if (Ioctl(fd_, TIOCOUTQ, &queued) != 0)
        return 0;
    return std::max(queued, 0);
}

qint64 TtySerialPort::WriteCount(const QByteArray& data, int timeoutMs)
{
    if (fd_ < 0 || data.isEmpty())
        return 0;
    QElapsedTimer t;
    t.start();
    qint64 done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd_, data.constData() + done, static_cast<size_t>(data.size() - done));
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN) {
            const int left = timeoutMs - static_cast<int>(t.elapsed());
            if (left <= 0)
                break;
            pollfd p{fd_, POLLOUT, 0};
            ::poll(&p, 1, left);
            continue;
        }
        SetError(SystemErrorText(n < 0 ? errno : EIO));
        return 0;
    }
    // Out of the driver too, so that a purge that follows loses nothing.
    qint64 queued = DriverQueued();
    while (queued > 0 && t.elapsed() < timeoutMs) {
        QThread::msleep(1);
        queued = DriverQueued();
    }
    return std::max<qint64>(0, done - std::min<qint64>(queued, done));
}

bool TtySerialPort::Write(const QByteArray& data, int timeoutMs)
{
    return WriteCount(data, timeoutMs) == data.size();
}

qint64 TtySerialPort::TakeOverflow()
{
    std::lock_guard<std::mutex> lock(mu_);
    const qint64 n = overflow_;
    overflow_ = 0;
    return n;
}

}  // namespace korvantis::platform
