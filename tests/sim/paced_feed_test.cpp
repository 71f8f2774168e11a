#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

#include "sim/paced_feed.h"

namespace {

// A listening socket on 127.0.0.1 with a port of the system's choosing.
struct Listener {
    int fd = -1;
    int port = 0;
    Listener()
    {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(fd, 1) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
            port = ntohs(a.sin_port);
    }
    ~Listener() { ::close(fd); }
};

void WriteAll(int fd, const std::string& s)
{
    size_t done = 0;
    while (done < s.size()) {
        const ssize_t n = ::send(fd, s.data() + done, s.size() - done, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        done += static_cast<size_t>(n);
    }
}

// A stand-in for a receiver program: it takes the whole feed on one port
// and serves `lines` lines to the reading client on another, then closes
// that client or keeps it until the feed is over.
struct FakeReceiver {
    Listener input, output;
    std::atomic<long long> bytesIn{0};
    std::thread inputThread, outputThread;

    FakeReceiver(int lines, bool closeReader)
    {
        inputThread = std::thread([this] {
            const int c = ::accept(input.fd, nullptr, nullptr);
            char buf[65536];
            for (ssize_t n; (n = ::read(c, buf, sizeof buf)) > 0;)
                bytesIn += n;
            ::close(c);
        });
        outputThread = std::thread([this, lines, closeReader] {
            const int c = ::accept(output.fd, nullptr, nullptr);
            WriteAll(c, "welcome, not counted\n");
            // After the feed has begun (the feed waits 300 ms before it).
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            std::string text;
            for (int i = 0; i < lines; ++i)
                text += "MSG,line " + std::to_string(i) + "\r\n";
            WriteAll(c, text);
            if (!closeReader) {
                char buf[256];
                while (::read(c, buf, sizeof buf) > 0) {
                }
            }
            ::close(c);
        });
    }
    ~FakeReceiver()
    {
        inputThread.join();
        outputThread.join();
    }
};

sim::PacedFeedOptions Options(const FakeReceiver& r)
{
    sim::PacedFeedOptions o;
    o.ConnectPort = r.input.port;
    o.ReadPort = r.output.port;
    o.ReadBuffer = 1 << 20;
    o.Rate = 20000;
    o.Frames = 20000;   // one second
    o.ConnectSeconds = 5;
    o.QuietMs = 300;
    o.SettleSeconds = 3;
    o.Traffic.Aircraft = 20;
    return o;
}

TEST(PacedFeed, CountsWhatTheReadingClientGetsAndWhetherItWasClosed)
{
    struct Case {
        bool closeReader;
        int lines;
    } cases[] = {{false, 5000}, {true, 3000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.closeReader ? "closed" : "kept");
        double closedAt = -2;
        long lines = -1;
        long frames = -1;
        {
            FakeReceiver receiver(c.lines, c.closeReader);
            ASSERT_GT(receiver.input.port, 0);
            ASSERT_GT(receiver.output.port, 0);
            const sim::PacedFeedResult r = sim::RunPacedFeed(Options(receiver));
            ASSERT_TRUE(r.Ok) << r.Error;
            closedAt = r.ReaderClosedAt;
            lines = r.LinesRead;
            frames = r.FramesSent;
            EXPECT_GE(r.FeedSeconds, 0.9);
        }
        EXPECT_EQ(frames, 20000);
        EXPECT_EQ(lines, c.lines);
        if (c.closeReader) {
            EXPECT_GT(closedAt, 0.0);
            EXPECT_LT(closedAt, 1.0);
        } else {
            EXPECT_EQ(closedAt, -1.0);
        }
    }
}

}  // namespace
