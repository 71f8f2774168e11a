#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "sim/paced_feed.h"

namespace sim = korvantis::sim;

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
// and serves lines to two reading clients on two more ports, once the
// first frame has come; it closes the first client after its lines and
// keeps the second until the feed is over.
struct FakeReceiver {
    static constexpr int kClosedLines = 3000, kKeptLines = 5000;
    Listener input, closing, keeping;
    std::atomic<bool> fed{false}, ending{false};
    std::thread inputThread, closingThread, keepingThread;

    FakeReceiver()
    {
        inputThread = std::thread([this] {
            const int c = ::accept(input.fd, nullptr, nullptr);
            char buf[65536];
            while (::read(c, buf, sizeof buf) > 0)
                fed = true;
            if (c >= 0)
                ::close(c);
        });
        closingThread = std::thread([this] { Serve(closing.fd, kClosedLines, true); });
        keepingThread = std::thread([this] { Serve(keeping.fd, kKeptLines, false); });
    }
    ~FakeReceiver()
    {
        // A feed that gave up early leaves threads waiting in accept().
        ending = true;
        for (const Listener* l : {&input, &closing, &keeping})
            ::shutdown(l->fd, SHUT_RDWR);
        inputThread.join();
        closingThread.join();
        keepingThread.join();
    }

    void Serve(int listenFd, int lines, bool closeAfter)
    {
        const int c = ::accept(listenFd, nullptr, nullptr);
        if (c < 0)
            return;
        // A welcome text: skipped, or at worst part of the first line.
        WriteAll(c, "welcome ");
        // The feed's clock starts before its first frame.
        while (!fed && !ending)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::string text;
        for (int i = 0; i < lines; ++i)
            text += "MSG,line " + std::to_string(i) + "\r\n";
        WriteAll(c, text);
        if (!closeAfter) {
            char buf[256];
            while (::read(c, buf, sizeof buf) > 0) {
            }
        }
        ::close(c);
    }
};

TEST(PacedFeed, CountsWhatEachReadingClientGetsAndWhetherItWasClosed)
{
    sim::PacedFeedResult r;
    {
        FakeReceiver receiver;
        ASSERT_GT(receiver.input.port, 0);
        ASSERT_GT(receiver.closing.port, 0);
        ASSERT_GT(receiver.keeping.port, 0);
        sim::PacedFeedOptions o;
        o.ConnectPort = receiver.input.port;
        o.ReadPorts = {receiver.closing.port, receiver.keeping.port};
        o.ReadBuffer = 1 << 20;
        o.Rate = 20000;
        o.Frames = 20000;   // one second
        o.ConnectSeconds = 5;
        o.QuietMs = 300;
        o.SettleSeconds = 3;
        o.Traffic.Aircraft = 20;
        r = sim::RunPacedFeed(o);
        ASSERT_TRUE(r.Ok) << r.Error;
        // The receiver's threads end once the feed has closed its sockets.
    }
    EXPECT_GE(r.FeedSeconds, 0.9);
    EXPECT_EQ(r.FramesSent, 20000);
    ASSERT_EQ(r.Readers.size(), 2u);
    EXPECT_EQ(r.Readers[0].Lines, FakeReceiver::kClosedLines);
    EXPECT_GT(r.Readers[0].ClosedAt, 0.0);
    EXPECT_LT(r.Readers[0].ClosedAt, r.FeedSeconds);
    EXPECT_EQ(r.Readers[1].Lines, FakeReceiver::kKeptLines);
    EXPECT_EQ(r.Readers[1].ClosedAt, -1.0);
}

}  // namespace
