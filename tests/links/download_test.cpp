// The downloader against the local HTTP server: a file appears only after a
// complete 2xx transfer, every failure leaves no file and no part file and
// an older file untouched, stalls and silent servers end in time, and the
// event loop runs on meanwhile.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include "links/downloader.h"
#include "links/endpoints.h"
#include "sim/http_server.h"
#include "tests/test_support.h"

using namespace korvantis::links;
namespace sim = korvantis::sim;

using testsupport::WaitFor;

namespace {

using testsupport::ReadAll;

using testsupport::Write;

QByteArray Payload(int n)
{
    // Byte i is (i*7+3)&0xFF, e.g. i=0 gives 3, i=1 gives 10 and i=37 gives 262&255=6. Because 7
    // is odd, every byte value occurs once per 256 bytes, so shifted or lost bytes show up in a
    // comparison.
    QByteArray b;
    for (int i = 0; i < n; ++i)
        b += static_cast<char>((i * 7 + 3) & 0xFF);
    return b;
}

class DownloadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        ASSERT_TRUE(server.Listen());
        target = tmp.path() + QStringLiteral("/file.bin");
        dl.AnswerTimeoutMs = 2000;
        // A short stall limit keeps the stall tests fast. Tests that need another limit change it
        // after SetUp.
        dl.StallTimeoutMs = 400;
    }
    // Runs one download to its end.
    DownloadOutcome Fetch(const QString& path, int ms = 5000)
    {
        bool done = false;
        DownloadOutcome got;
        EXPECT_TRUE(dl.Start(server.BaseUrl() + path, target, [&](const DownloadOutcome& o) {
            got = o;
            done = true;
        }));
        // If WaitFor times out, got keeps its default and the expectations that follow fail.
        EXPECT_TRUE(WaitFor([&] { return done; }, ms));
        return got;
    }
    void ExpectNoLeftovers()
    {
        EXPECT_FALSE(QFile::exists(Downloader::PartName(target)));
        EXPECT_FALSE(dl.Busy());
    }

    QTemporaryDir tmp;
    sim::HttpServer server;
    testsupport::RecordingLogs errorLog;
    Downloader dl{errorLog};
    QString target;
    // An alias into the recording log, so tests read logged errors directly.
    QStringList& errors = errorLog.errors;
};

TEST_F(DownloadTest, CompleteTransferGivesTheFileWithTheProgramsUserAgent)
{
    const QByteArray body = Payload(300000);
    server.SetBody("/img/maps/europe.zip", body);
    const DownloadOutcome o = Fetch("/img/maps/europe.zip");
    EXPECT_TRUE(o.Ok) << o.Reason.toStdString();
    EXPECT_EQ(o.Status, 200);
    EXPECT_EQ(ReadAll(target), body);
    ExpectNoLeftovers();
    ASSERT_EQ(server.UserAgents().size(), 1);
    // Exactly one request was made, and its User-Agent carries the program's prefix.
    EXPECT_TRUE(server.UserAgents()[0].startsWith("Korvantis/")) << server.UserAgents()[0].constData();
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(DownloadTest, AnEmptyBodyIsAnEmptyFile)
{
    server.SetBody("/e", QByteArray());
    EXPECT_TRUE(Fetch("/e").Ok);
    EXPECT_TRUE(QFile::exists(target));
    EXPECT_EQ(ReadAll(target), QByteArray());
}

TEST_F(DownloadTest, NotFoundLeavesNoFileAndTheOlderOneAsItWas)
{
    Write(target, "older");
    server.NotFound("/img/files/icao24plus.zip");
    const DownloadOutcome o = Fetch("/img/files/icao24plus.zip");
    EXPECT_FALSE(o.Ok);
    EXPECT_EQ(o.Status, 404);
    EXPECT_TRUE(o.Reason.contains("404")) << o.Reason.toStdString();
    EXPECT_EQ(ReadAll(target), QByteArray("older"));
    ExpectNoLeftovers();
    ASSERT_EQ(errors.size(), 1);
    // One log line per failed download, in the form "DownloadFile <url> -> <target>".
    EXPECT_EQ(errors[0], QStringLiteral("DownloadFile ") + server.BaseUrl() + "/img/files/icao24plus.zip -> " + target);
}

TEST_F(DownloadTest, ServerErrorStatusIsAFailureAndItsBodyIsNotStored)
{
    server.Status("/x", 500);
    EXPECT_FALSE(Fetch("/x").Ok);
    EXPECT_FALSE(QFile::exists(target));
    ExpectNoLeftovers();
}

TEST_F(DownloadTest, TruncatedBodyIsAFailure)
{
    Write(target, "older");
    server.SetBody("/t", Payload(100000));
    server.Truncate("/t", 5000);
    const DownloadOutcome o = Fetch("/t");
    EXPECT_FALSE(o.Ok);
    EXPECT_EQ(ReadAll(target), QByteArray("older"));
    ExpectNoLeftovers();
}

TEST_F(DownloadTest, StalledTransferEndsAfterTheStallTimeOut)
{
    server.SetBody("/s", Payload(100000));
    // The server pauses 1000 ms, longer than the 400 ms stall limit, so the transfer ends well
    // inside the 3000 ms bound.
    server.Stall("/s", 1000);
    QElapsedTimer t;
    t.start();
    const DownloadOutcome o = Fetch("/s");
    EXPECT_FALSE(o.Ok);
    EXPECT_TRUE(o.Reason.contains("stalled")) << o.Reason.toStdString();
    EXPECT_LT(t.elapsed(), 3000);
    EXPECT_FALSE(QFile::exists(target));
    ExpectNoLeftovers();
}

TEST_F(DownloadTest, ServerThatNeverAnswersEndsAfterTheAnswerTimeOut)
{
    dl.AnswerTimeoutMs = 300;
    // A 60 s stall limit leaves only the 300 ms answer time-out able to end this download.
    dl.StallTimeoutMs = 60000;
    server.SetBody("/q", "x");
    server.Silent("/q");
    QElapsedTimer t;
    t.start();
    const DownloadOutcome o = Fetch("/q");
    EXPECT_FALSE(o.Ok);
    EXPECT_TRUE(o.Reason.contains("no answer")) << o.Reason.toStdString();
    EXPECT_LT(t.elapsed(), 3000);
    ExpectNoLeftovers();
}

TEST_F(DownloadTest, TricklingServerIsEndedByTheDeadlineOrTheLeastRate)
{
    // One byte every 100 ms never trips the stall time-out; the deadline
    // and the least rate per window each end it, and the old file stays.
    const struct {
        const char* what;
        int deadlineMs;
        int windowMs;
        qint64 minBytes;
        const char* reason;
    } cases[] = {
        {"deadline", 1200, 60000, 0, "download not done within 2 s"},
        {"too slow", 60000, 500, 100, "transfer too slow"},
    };
    server.SetBody("/t", Payload(1000));
    // 1000 bytes at one byte per 100 ms would take about 100 s, so only the limits can end it
    // within 3000 ms.
    server.Trickle("/t", 100);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Rewritten each round because the follow-up fetch overwrote the target with "fine".
        Write(target, "older");
        dl.DeadlineMs = c.deadlineMs;
        dl.SlowWindowMs = c.windowMs;
        dl.SlowMinBytes = c.minBytes;
        QElapsedTimer t;
        t.start();
        const DownloadOutcome o = Fetch("/t");
        EXPECT_FALSE(o.Ok);
        // Only the start of the reason is compared, so text the downloader appends after it does
        // not matter.
        EXPECT_TRUE(o.Reason.startsWith(QLatin1String(c.reason))) << o.Reason.toStdString();
        EXPECT_LT(t.elapsed(), 3000);
        EXPECT_EQ(ReadAll(target), QByteArray("older"));
        ExpectNoLeftovers();
        // The downloader takes the next one at once.
        server.SetBody("/ok", "fine");
        const DownloadOutcome next = Fetch("/ok");
        EXPECT_TRUE(next.Ok) << next.Reason.toStdString();
        EXPECT_EQ(ReadAll(target), QByteArray("fine"));
    }
}

TEST_F(DownloadTest, RedirectFailuresSayWhatHappened)
{
    Write(tmp.path() + "/secret.txt", "local");
    server.Redirect("/loop", "/loop");
    server.Redirect("/a", "/b");
    server.Redirect("/b", "/a");
    // A chain of twelve hops without a loop.
    for (int i = 0; i < 12; ++i)
        server.Redirect(QStringLiteral("/hop%1").arg(i), QStringLiteral("/hop%1").arg(i + 1));
    server.SetBody("/hop12", "far away");
    // A redirect that points at a local file beside the download folder.
    server.Redirect("/tofile", QStringLiteral("file://") + tmp.path() + "/secret.txt");
    const struct {
        const char* path;
        const char* reason;
    } cases[] = {
        {"/loop", "too many redirects"},
        {"/a", "too many redirects"},
        {"/hop0", "too many redirects"},
        {"/tofile", "redirect to file:// refused"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Each case starts from the same older file, which must survive the refused redirect.
        Write(target, "older");
        const DownloadOutcome o = Fetch(c.path);
        EXPECT_FALSE(o.Ok);
        EXPECT_EQ(o.Reason, QString::fromLatin1(c.reason));
        EXPECT_EQ(ReadAll(target), QByteArray("older"));
        ExpectNoLeftovers();
    }
}

TEST_F(DownloadTest, ProgressAndActivityAreSignalled)
{
    server.SetBody("/p", Payload(300000));
    QList<bool> active;
    // -2 is a value no progress signal reports, so an unchanged value shows the signal never came.
    qint64 last = -2, total = -2;
    QObject::connect(&dl, &Downloader::activeChanged, [&](bool on) { active << on; });
    QObject::connect(&dl, &Downloader::progress, [&](qint64 got, qint64 all) {
        last = got;
        total = all;
    });
    ASSERT_TRUE(Fetch("/p").Ok);
    // Exactly one switch on and one off for a single download.
    EXPECT_EQ(active, (QList<bool>{true, false}));
    EXPECT_EQ(last, 300000);
    EXPECT_EQ(total, 300000);
}

TEST_F(DownloadTest, NoServerOnThePortIsAFailure)
{
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    // The port was free a moment ago and nothing listens on it now, so the connection is refused.
    probe.close();
    bool done = false;
    DownloadOutcome got;
    ASSERT_TRUE(dl.Start(QStringLiteral("http://127.0.0.1:%1/a").arg(port), target, [&](const DownloadOutcome& o) {
        got = o;
        done = true;
    }));
    ASSERT_TRUE(WaitFor([&] { return done; }, 5000));
    EXPECT_FALSE(got.Ok);
    EXPECT_FALSE(QFile::exists(target));
    ExpectNoLeftovers();
}

TEST_F(DownloadTest, RedirectsOnTheServerAreFollowed)
{
    server.SetBody("/real", "content");
    server.Redirect("/moved", "/real");
    const DownloadOutcome o = Fetch("/moved");
    EXPECT_TRUE(o.Ok) << o.Reason.toStdString();
    EXPECT_EQ(ReadAll(target), QByteArray("content"));
    // Both hops reach the server in order, which shows the redirect was followed by a new request.
    EXPECT_EQ(server.Requests(), (QStringList{"/moved", "/real"}));
}

TEST_F(DownloadTest, RedirectAwayFromLoopbackIsRefusedUnderTheTestGuard)
{
    QList<QUrl> outside;
    // The hook captures the local list by reference.
    download_guard::SetOutsideRequestHook([&](const QUrl& u) { outside << u; });
    server.Redirect("/away", "http://example.com/x");
    const DownloadOutcome o = Fetch("/away");
    // Reinstalled before the list goes out of scope, so later outside requests fail the test
    // instead of touching a dead reference.
    download_guard::SetOutsideRequestHook(
        [](const QUrl& url) { ADD_FAILURE() << "a request would leave the loopback interface: " << url.toString().toStdString(); });
    EXPECT_FALSE(o.Ok);
    ASSERT_EQ(outside.size(), 1);
    EXPECT_EQ(outside[0].host(), QStringLiteral("example.com"));
    ExpectNoLeftovers();
}

TEST_F(DownloadTest, OutsideHostIsRefusedWithoutARequestUnderTheTestGuard)
{
    QList<QUrl> outside;
    download_guard::SetOutsideRequestHook([&](const QUrl& u) { outside << u; });
    bool done = false;
    DownloadOutcome got;
    // Hosts under .invalid never resolve, so a request could not succeed even if it were made.
    ASSERT_TRUE(dl.Start(QStringLiteral("http://download.korvantis.invalid/img/maps/europe.zip"), target,
                         [&](const DownloadOutcome& o) {
                             got = o;
                             done = true;
                         }));
    ASSERT_TRUE(WaitFor([&] { return done; }));
    download_guard::SetOutsideRequestHook(
        [](const QUrl& url) { ADD_FAILURE() << "a request would leave the loopback interface: " << url.toString().toStdString(); });
    EXPECT_FALSE(got.Ok);
    // The hook fires once, before any request, and the refusal reason names the loopback rule.
    EXPECT_EQ(outside.size(), 1);
    EXPECT_TRUE(got.Reason.contains("loopback"));
}

TEST_F(DownloadTest, LoopbackHostsAreKnown)
{
    EXPECT_TRUE(download_guard::IsLoopbackHost("127.0.0.1"));
    EXPECT_TRUE(download_guard::IsLoopbackHost("127.1.2.3"));
    EXPECT_TRUE(download_guard::IsLoopbackHost("::1"));
    EXPECT_TRUE(download_guard::IsLoopbackHost("localhost"));
    EXPECT_FALSE(download_guard::IsLoopbackHost("10.0.0.1"));
    EXPECT_FALSE(download_guard::IsLoopbackHost("tile.openstreetmap.org"));
    // Matching is on the whole host, so a name that merely begins with localhost is outside.
    EXPECT_FALSE(download_guard::IsLoopbackHost("localhost.example.com"));
}

TEST_F(DownloadTest, OnlyHttpAndHttpsAreFetched)
{
    Write(tmp.path() + "/src.txt", "local");
    bool done = false;
    DownloadOutcome got;
    ASSERT_TRUE(dl.Start(QStringLiteral("file://") + tmp.path() + "/src.txt", target, [&](const DownloadOutcome& o) {
        got = o;
        done = true;
    }));
    ASSERT_TRUE(WaitFor([&] { return done; }));
    EXPECT_FALSE(got.Ok);
    EXPECT_FALSE(QFile::exists(target));
}

TEST_F(DownloadTest, NoSecondDownloadWhileOneRuns)
{
    server.SetBody("/s", Payload(10000));
    // The 100 ms pause keeps the first download running while the second and third are tried.
    server.Stall("/s", 100);
    bool first = false;
    ASSERT_TRUE(dl.Start(server.BaseUrl() + "/s", target, [&](const DownloadOutcome&) { first = true; }));
    bool second = false;
    EXPECT_FALSE(dl.Start(server.BaseUrl() + "/s", target + "2", [&](const DownloadOutcome&) { second = true; }));
    // FetchIfMissing is refused as well while the downloader is busy, and neither callback runs.
    EXPECT_FALSE(FetchIfMissing(dl, server.BaseUrl() + "/s", target + "3", [&](const DownloadOutcome&) { second = true; }));
    EXPECT_TRUE(dl.Busy());
    ASSERT_TRUE(WaitFor([&] { return first; }));
    EXPECT_FALSE(second);
    // Only the first download reached the server.
    EXPECT_EQ(server.RequestCount("/s"), 1);
}

TEST_F(DownloadTest, StartReturnsAtOnceAndTheEventLoopRunsDuringTheTransfer)
{
    server.SetBody("/s", Payload(10000));
    server.Stall("/s", 100);
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(10);
    QElapsedTimer t;
    t.start();
    bool done = false;
    ASSERT_TRUE(dl.Start(server.BaseUrl() + "/s", target, [&](const DownloadOutcome&) { done = true; }));
    // Start only begins the transfer; 200 ms is far below the stall it must wait through.
    EXPECT_LT(t.elapsed(), 200);
    ASSERT_TRUE(WaitFor([&] { return done; }));
    // The stall lasted 400 ms; a timer of 10 ms kept firing all along.
    EXPECT_GT(ticks, 10);
}

TEST_F(DownloadTest, CancelEndsTheTransferAsAFailure)
{
    server.SetBody("/s", Payload(10000));
    server.Stall("/s", 100);
    dl.StallTimeoutMs = 60000;
    Write(target, "older");
    bool done = false;
    DownloadOutcome got;
    ASSERT_TRUE(dl.Start(server.BaseUrl() + "/s", target, [&](const DownloadOutcome& o) {
        got = o;
        done = true;
    }));
    // Waits until the request has reached the server; by then the downloader has created its part
    // file next to the target.
    ASSERT_TRUE(WaitFor([&] { return server.RequestCount("/s") == 1; }));
    ASSERT_TRUE(QFile::exists(Downloader::PartName(target)));
    dl.Cancel();
    ASSERT_TRUE(WaitFor([&] { return done; }));
    EXPECT_FALSE(got.Ok);
    // Cancel reports the fixed cancel reason, and the older file stays as it was.
    EXPECT_EQ(got.Reason, Downloader::CancelledReason());
    EXPECT_EQ(ReadAll(target), QByteArray("older"));
    ExpectNoLeftovers();
}

TEST_F(DownloadTest, LeftoverFileIsUsedWithoutARequest)
{
    Write(target, "left");
    bool done = false;
    DownloadOutcome got;
    ASSERT_TRUE(FetchIfMissing(dl, server.BaseUrl() + "/x", target, [&](const DownloadOutcome& o) {
        got = o;
        done = true;
    }));
    // With the target already present, the callback runs before FetchIfMissing returns, so no
    // waiting is needed.
    EXPECT_TRUE(done);
    EXPECT_TRUE(got.Ok);
    EXPECT_TRUE(server.Requests().isEmpty());
}

TEST(EndpointsTest, DefaultsContactNothingButThePublicOsmTileServer)
{
    const Endpoints e;
    EXPECT_EQ(e.OsmTileServer, QStringLiteral("https://tile.openstreetmap.org"));
    // Every other endpoint uses a host under .invalid, so by default nothing else can be reached.
    for (const QString& s : {e.DownloadServer, e.MapQuestTileServer, e.MapQuestAerialServer, e.Vellmark, e.Homepage})
        EXPECT_TRUE(QUrl(s).host().endsWith(QLatin1String(".invalid"))) << s.toStdString();
}

TEST(EndpointsTest, PathsAreJoinedWithOneSlash)
{
    Endpoints e;
    // The base URL's trailing slash and the path's leading slash join as one slash.
    e.SetAll("http://127.0.0.1:9/");
    EXPECT_EQ(MapArchiveUrl(e, "europe.zip"), QStringLiteral("http://127.0.0.1:9/img/maps/europe.zip"));
    e.DownloadServer = "http://127.0.0.1:9/base";
    EXPECT_EQ(DatabaseArchiveUrl(e), QStringLiteral("http://127.0.0.1:9/base/img/files/icao24plus.zip"));
    // Repeated slashes at the end of the base also collapse to one.
    EXPECT_EQ(JoinUrl("http://h//", "x"), QStringLiteral("http://h/x"));
    EXPECT_TRUE(ProgramUserAgent().startsWith("Korvantis/"));
}

}  // namespace
