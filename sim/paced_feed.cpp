#include "sim/paced_feed.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

namespace korvantis::sim {

namespace {

using SteadyTime = std::chrono::steady_clock;

double SecondsSince(SteadyTime::time_point t)
{
    return std::chrono::duration<double>(SteadyTime::now() - t).count();
}

sockaddr_in Loopback(int port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// Connects to 127.0.0.1:port, trying again until the deadline.  A
// receiveBuffer > 0 sets the socket's receive buffer before the connection
// is made (so the window can grow to it): beyond the system's limit where
// the process may, else up to that limit.
int ConnectWithin(int port, double seconds, int receiveBuffer = 0)
{
    const auto start = SteadyTime::now();
    while (SecondsSince(start) < seconds) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (fd < 0)
            return -1;
        if (receiveBuffer > 0 &&
            ::setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &receiveBuffer, sizeof receiveBuffer) != 0)
            ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        sockaddr_in a = Loopback(port);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0)
            return fd;
        ::close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return -1;
}

void SetNonBlocking(int fd)
{
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

struct Fd {
    int fd = -1;
    Fd() = default;
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

}  // namespace

QByteArray FeedBytes(TrafficGenerator& traffic, long n, bool binary, std::vector<qsizetype>& frameEnds)
{
    QByteArray out;
    out.reserve(n * 31);
    frameEnds.clear();
    frameEnds.reserve(static_cast<size_t>(n));
    uint64_t counter = 0;
    for (long i = 0; i < n; ++i) {
        const TrafficFrame f = traffic.Next();
        if (binary) {
            out += BinaryRecord(f.Data, f.Long, counter, 0x40);
            counter += 12000;
        } else {
            out += TextLine(f.Data, f.Long);
            out += "\r\n";
        }
        frameEnds.push_back(out.size());
    }
    return out;
}

double ProcessCpuSeconds(int pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The name in parentheses may hold spaces: the fields follow the last ")".
    const size_t close = all.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream fields(all.substr(close + 2));
    std::string f;
    unsigned long long utime = 0, stime = 0;
    // state is field 3, utime 14, stime 15.
    for (int k = 3; k <= 15 && (fields >> f); ++k) {
        if (k == 14)
            utime = std::stoull(f);
        else if (k == 15)
            stime = std::stoull(f);
    }
    const long hz = ::sysconf(_SC_CLK_TCK);
    return hz > 0 ? static_cast<double>(utime + stime) / static_cast<double>(hz) : -1;
}

namespace {

// One reading client of the program's output: it reads on a thread of its
// own, blocked in read(), so that it takes the output as soon as it is
// there; a program that cuts off a client whose socket is full must not do
// so because the feed was busy sending.
class ReadingClient {
public:
    // Takes over a connected socket.
    explicit ReadingClient(int fd) : sink_(1 << 18) { fd_.fd = fd; }
    ~ReadingClient() { Stop(); }

    // Skips what is there before the feed begins (the welcome text is not
    // the program's output), then reads until the program closes or Stop().
    void Start(SteadyTime::time_point start)
    {
        while (::recv(fd_.fd, sink_.data(), sink_.size(), MSG_DONTWAIT) > 0) {
        }
        start_ = start;
        thread_ = std::thread([this] { Run(); });
    }

    void Stop()
    {
        if (!thread_.joinable())
            return;
        stopping_ = true;
        ::shutdown(fd_.fd, SHUT_RDWR);
        thread_.join();
    }

    long long LastOutputNs() const { return lastOutputNs_; }

    PacedFeedReader Result() const
    {
        PacedFeedReader x;
        x.Lines = lines_;
        x.Bytes = bytes_;
        if (closedNs_ >= 0)
            x.ClosedAt = static_cast<double>(closedNs_) / 1e9;
        return x;
    }

private:
    long long SinceStartNs() const
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(SteadyTime::now() - start_).count();
    }

    void Run()
    {
        for (;;) {
            const ssize_t n = ::read(fd_.fd, sink_.data(), sink_.size());
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                // The end that Stop() makes is not the program's close.
                if (!stopping_)
                    closedNs_ = SinceStartNs();
                return;
            }
            bytes_ += n;
            lines_ += std::count(sink_.data(), sink_.data() + n, '\n');
            lastOutputNs_ = SinceStartNs();
        }
    }

    Fd fd_;
    std::vector<char> sink_;
    SteadyTime::time_point start_;
    std::thread thread_;
    std::atomic<long> lines_{0};
    std::atomic<long long> bytes_{0};
    std::atomic<long long> lastOutputNs_{0};   // since the start of the feed
    std::atomic<long long> closedNs_{-1};
    std::atomic<bool> stopping_{false};
};

}  // namespace

namespace {

using Readers = std::vector<std::unique_ptr<ReadingClient>>;

// The connection the frames go out on, made or accepted as the options
// say; the error, empty when it is there.
std::string OpenFeed(const PacedFeedOptions& o, Fd& feed, Fd& listener)
{
    if (o.ConnectPort > 0) {
        feed.fd = ConnectWithin(o.ConnectPort, o.ConnectSeconds);
        if (feed.fd < 0)
            return "cannot connect to port " + std::to_string(o.ConnectPort);
        return std::string();
    }
    listener.fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const int yes = 1;
    ::setsockopt(listener.fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in a = Loopback(std::max(o.ListenPort, 0));
    if (::bind(listener.fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listener.fd, 1) != 0)
        return "cannot listen on port " + std::to_string(o.ListenPort);
    socklen_t len = sizeof a;
    ::getsockname(listener.fd, reinterpret_cast<sockaddr*>(&a), &len);
    if (o.OnListening)
        o.OnListening(ntohs(a.sin_port));
    pollfd p{listener.fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(o.ConnectSeconds * 1000)) <= 0)
        return "nobody connected to port " + std::to_string(ntohs(a.sin_port));
    feed.fd = ::accept(listener.fd, nullptr, nullptr);
    if (feed.fd < 0)
        return "accept failed";
    return std::string();
}

// A reading client of each port asked for; the error, empty when all are
// connected.
std::string ConnectReaders(const PacedFeedOptions& o, Readers& readers)
{
    for (const int port : o.ReadPorts) {
        const int fd = ConnectWithin(port, o.ConnectSeconds, o.ReadBuffer);
        if (fd < 0)
            return "cannot connect the reading client to port " + std::to_string(port);
        readers.push_back(std::make_unique<ReadingClient>(fd));
    }
    return std::string();
}

// Sends the bytes at the rate asked for (each frame once its time since
// start has come), never blocking: a receiver that cannot keep up holds the
// feed back through TCP.  Fills in the frames and bytes sent and the time
// it took; a broken connection ends the feed with its error.
void SendPaced(const PacedFeedOptions& o, const QByteArray& bytes, const std::vector<qsizetype>& ends, int fd,
               SteadyTime::time_point start, PacedFeedResult& r)
{
    const qsizetype total = bytes.size();
    qsizetype written = 0;
    size_t framesDone = 0;
    while (written < total) {
        qsizetype due = total;
        if (o.Rate > 0) {
            const long frames = std::min<long>(o.Frames, static_cast<long>(o.Rate * SecondsSince(start)));
            due = frames > 0 ? ends[static_cast<size_t>(frames - 1)] : 0;
        }
        if (due > written) {
            const ssize_t n =
                ::send(fd, bytes.constData() + written, static_cast<size_t>(due - written), MSG_NOSIGNAL);
            if (n > 0) {
                written += n;
            } else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                r.Error = std::string("the connection broke: ") + std::strerror(errno);
                break;
            }
        }
        while (framesDone < ends.size() && ends[framesDone] <= written)
            ++framesDone;
        if (due > written) {
            pollfd p{fd, POLLOUT, 0};
            ::poll(&p, 1, 1);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    r.FramesSent = static_cast<long>(framesDone);
    r.BytesSent = written;
    r.FeedSeconds = SecondsSince(start);
}

// The program works off what it has; it is done when its output stops.
// Waits for that (at most the settling time), sets the seconds the feed
// and the work took, and stops the readers with their figures taken.
void Settle(const PacedFeedOptions& o, Readers& readers, SteadyTime::time_point start, PacedFeedResult& r)
{
    const auto settleStart = SteadyTime::now();
    const auto quietForMs = [&] {
        long long last = static_cast<long long>(r.FeedSeconds * 1e9);
        for (const auto& reader : readers)
            last = std::max(last, reader->LastOutputNs());
        const long long now = std::chrono::duration_cast<std::chrono::nanoseconds>(SteadyTime::now() - start).count();
        return static_cast<double>(now - last) / 1e6;
    };
    while (SecondsSince(settleStart) < o.SettleSeconds && quietForMs() < o.QuietMs)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The quiet time itself is not the program's work.
    const double quiet = std::min(quietForMs(), static_cast<double>(o.QuietMs)) / 1000.0;
    r.Seconds = SecondsSince(start) - quiet;
    for (const auto& reader : readers) {
        reader->Stop();
        r.Readers.push_back(reader->Result());
    }
}

}  // namespace

PacedFeedResult RunPacedFeed(const PacedFeedOptions& o)
{
    PacedFeedResult r;
    TrafficGenerator traffic(o.Traffic);
    std::vector<qsizetype> ends;
    const QByteArray bytes = FeedBytes(traffic, std::max(o.Frames, 0L), o.Binary, ends);

    Fd feed, listener;
    r.Error = OpenFeed(o, feed, listener);
    if (!r.Error.empty())
        return r;
    Readers readers;
    r.Error = ConnectReaders(o, readers);
    if (!r.Error.empty())
        return r;
    SetNonBlocking(feed.fd);
    // Let the program take the connections before the clock starts.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    if (o.OnStart)
        o.OnStart();
    const double cpu0 = o.WatchPid > 0 ? ProcessCpuSeconds(o.WatchPid) : -1;
    const auto start = SteadyTime::now();
    for (const auto& reader : readers)
        reader->Start(start);
    SendPaced(o, bytes, ends, feed.fd, start, r);
    Settle(o, readers, start, r);
    if (o.WatchPid > 0) {
        const double cpu1 = ProcessCpuSeconds(o.WatchPid);
        if (cpu0 >= 0 && cpu1 >= 0)
            r.CpuSeconds = cpu1 - cpu0;
    }
    r.Ok = r.Error.empty();
    return r;
}

}  // namespace korvantis::sim
