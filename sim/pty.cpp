#include "sim/pty.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace korvantis::sim {

namespace {

int64_t SteadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The program's side may hold this many unread bytes; beyond it output is
// dropped (counted as overruns).
constexpr qint64 kUnreadLimit = 16384;
// What a serial driver holds of a line nobody reads at the moment (the
// kernel's buffers behind a UART take 64 KiB), over what the pty itself
// takes (its line buffer and some buffers behind it, about 20 KiB).  A
// reader thread that gets no processor for a moment loses nothing on a
// real line, nor here; one that never reads does.
constexpr qsizetype kDriverBytes = 65536;
// Pacing step of the worker.
constexpr int kTickMs = 2;

}  // namespace

PtyHarness::PtyHarness() = default;

PtyHarness::~PtyHarness() { Close(); }

bool PtyHarness::Open()
{
    if (master_ >= 0)
        return true;
    const int m = posix_openpt(O_RDWR | O_NOCTTY);
    if (m < 0) {
        error_ = QStringLiteral("posix_openpt: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    if (grantpt(m) != 0 || unlockpt(m) != 0) {
        error_ = QStringLiteral("grantpt/unlockpt: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        ::close(m);
        return false;
    }
    char name[128] = {};
    if (ptsname_r(m, name, sizeof name) != 0) {
        error_ = QStringLiteral("ptsname: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        ::close(m);
        return false;
    }
    const int s = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (s < 0) {
        error_ = QStringLiteral("open %1: %2").arg(QString::fromLocal8Bit(name), QString::fromLocal8Bit(std::strerror(errno)));
        ::close(m);
        return false;
    }
    termios tio{};
    if (tcgetattr(s, &tio) == 0) {
        cfmakeraw(&tio);
        tio.c_cflag |= CLOCAL | CREAD;
        tio.c_cc[VMIN] = 0;
        tio.c_cc[VTIME] = 0;
        tcsetattr(s, TCSANOW, &tio);
    }
    const int fl = fcntl(m, F_GETFL);
    fcntl(m, F_SETFL, fl | O_NONBLOCK);
    master_ = m;
    slave_ = s;
    slavePath_ = QString::fromLocal8Bit(name);
    error_.clear();
    return true;
}

bool PtyHarness::Start(PtyDevice* device)
{
    if (running_.load())
        return true;
    if (!Open())
        return false;
    device_ = device;
    stop_.store(false);
    startNs_ = SteadyNs();
    running_.store(true);
    worker_ = std::thread([this] { Run(); });
    return true;
}

void PtyHarness::Stop()
{
    stop_.store(true);
    if (worker_.joinable())
        worker_.join();
    running_.store(false);
}

void PtyHarness::Close()
{
    Stop();
    if (slave_ >= 0)
        ::close(slave_);
    if (master_ >= 0)
        ::close(master_);
    slave_ = master_ = -1;
}

double PtyHarness::Now() const { return (SteadyNs() - startNs_) / 1e9; }

qint64 PtyHarness::Unread() const
{
    if (slave_ < 0)
        return 0;
    int n = 0;
    if (ioctl(slave_, FIONREAD, &n) != 0)
        return 0;
    return n;
}

int PtyHarness::LineRate() const
{
    termios tio{};
    if (slave_ < 0 || tcgetattr(slave_, &tio) != 0)
        return -1;
    static const struct {
        speed_t code;
        int baud;
    } kRates[] = {{B110, 110},       {B300, 300},       {B600, 600},       {B1200, 1200},     {B2400, 2400},
                  {B4800, 4800},     {B9600, 9600},     {B19200, 19200},   {B38400, 38400},   {B57600, 57600},
                  {B115200, 115200}, {B230400, 230400}, {B460800, 460800}, {B921600, 921600}};
    const speed_t code = cfgetospeed(&tio);
    for (const auto& r : kRates)
        if (r.code == code)
            return r.baud;
    return 0;
}

void PtyHarness::Run()
{
    double credit = 0;        // bytes the line may carry now
    double last = Now();
    // What came down the line and the pseudo-terminal has not taken yet:
    // the part of the driver's buffer the pty lacks (a real serial
    // driver's buffers hold kDriverBytes; the pty's own hold less).
    QByteArray held;
    char buf[4096];
    while (!stop_.load()) {
        pollfd p{master_, POLLIN, 0};
        const int r = ::poll(&p, 1, kTickMs);
        const double now = Now();
        if (r > 0 && (p.revents & POLLIN)) {
            for (;;) {
                const ssize_t n = ::read(master_, buf, sizeof buf);
                if (n <= 0)
                    break;
                bytesIn_ += n;
                if (device_)
                    device_->Received(buf, n, now);
            }
        }
        // Pacing: the line carries baud/10 bytes a second.  Credit builds up
        // between steps up to 50 ms' worth, so a late wake-up catches up.
        // The line runs whether or not the program's side reads.
        const int baud = baud_.load();
        const double rate = baud > 0 ? LineBytesPerSecond(baud) : 1e9;
        credit += (now - last) * rate;
        last = now;
        const double cap = std::max(64.0, rate * 0.05);
        if (credit > cap)
            credit = cap;
        const qint64 room = static_cast<qint64>(credit);
        if (room > 0 && device_) {
            const QByteArray more = device_->Produce(room, now);
            credit -= static_cast<double>(more.size());
            held += more;
        }
        if (held.isEmpty())
            continue;
        if (Unread() > kUnreadLimit) {
            // Nobody reads: the bytes are lost, as on a real line.
            overruns_ += held.size();
            held.clear();
            held_.store(0);
            continue;
        }
        const ssize_t w = ::write(master_, held.constData(), static_cast<size_t>(held.size()));
        if (w > 0) {
            bytesOut_ += w;
            ++writes_;
            held.remove(0, w);
        }
        // What the driver cannot hold any more is lost (the newest bytes,
        // as when a receiver overruns).
        if (held.size() > kDriverBytes) {
            overruns_ += held.size() - kDriverBytes;
            held.truncate(kDriverBytes);
        }
        held_.store(held.size());
    }
    running_.store(false);
}

}  // namespace korvantis::sim
