// The local HTTP server the download tests use.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTcpSocket>
#include <QTemporaryDir>

#include "sim/http_server.h"
#include "sim/zip_builder.h"
#include "tests/test_support.h"

namespace sim = korvantis::sim;

using testsupport::WaitFor;

namespace {

// One raw request; the whole answer until the server closes.
QByteArray Get(sim::HttpServer& server, const QByteArray& path)
{
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, server.Port());
    // A connection that never comes up yields an empty answer, and the caller's prefix checks then
    // fail.
    if (!WaitFor([&] { return s.state() == QAbstractSocket::ConnectedState; }))
        return {};
    s.write("GET " + path + " HTTP/1.1\r\nHost: x\r\nUser-Agent: test/1\r\n\r\n");
    QByteArray all;
    // The polls collect the reply until the server closes the connection. Closing marks the end
    // because the request sets no other length limit.
    WaitFor([&] {
        all += s.readAll();
        return s.state() == QAbstractSocket::UnconnectedState;
    });
    // Bytes that arrived together with the close are still buffered and are picked up here.
    return all + s.readAll();
}

TEST(HttpServerTest, ServesFilesBelowItsRootOnly)
{
    QTemporaryDir tmp;
    QDir().mkpath(tmp.path() + "/img/maps");
    QFile f(tmp.path() + "/img/maps/europe.zip");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("zipdata");
    f.close();
    QFile secret(tmp.path() + "/../korvantis-secret.txt");
    sim::HttpServer server;
    ASSERT_TRUE(server.Listen());
    EXPECT_TRUE(server.BaseUrl().startsWith("http://127.0.0.1:"));
    server.SetRoot(tmp.path());
    const QByteArray ok = Get(server, "/img/maps/europe.zip");
    EXPECT_TRUE(ok.startsWith("HTTP/1.1 200 OK\r\n"));
    EXPECT_TRUE(ok.endsWith("\r\n\r\nzipdata"));
    // A path that climbs above the root is answered with 404 and never reaches the parent folder.
    EXPECT_TRUE(Get(server, "/../x").startsWith("HTTP/1.1 404"));
    EXPECT_TRUE(Get(server, "/img/maps/none.zip").startsWith("HTTP/1.1 404"));
    // Every request path is logged in order, including the ones that failed.
    EXPECT_EQ(server.Requests(), (QStringList{"/img/maps/europe.zip", "/../x", "/img/maps/none.zip"}));
    EXPECT_EQ(server.UserAgents().value(0), QByteArray("test/1"));
}

TEST(HttpServerTest, MisbehavesOnRequest)
{
    sim::HttpServer server;
    ASSERT_TRUE(server.Listen());
    server.SetBody("/a", QByteArray(1000, 'a'));
    server.Truncate("/a", 10);
    const QByteArray cut = Get(server, "/a");
    // The header still promises the full 1000 bytes while only 10 are sent, which simulates a
    // download cut short.
    EXPECT_TRUE(cut.contains("Content-Length: 1000\r\n"));
    EXPECT_TRUE(cut.endsWith("\r\n\r\n" + QByteArray(10, 'a')));
    server.Redirect("/b", "/a");
    // The Location header gives the absolute URL built from BaseUrl, not just the bare path.
    EXPECT_TRUE(Get(server, "/b").contains("Location: " + server.BaseUrl().toLatin1() + "/a\r\n"));
    // NotFound takes priority over a body already set for the same path.
    server.NotFound("/a");
    EXPECT_TRUE(Get(server, "/a").startsWith("HTTP/1.1 404"));
}

TEST(HttpServerTest, HostileArchiveHoldsTheNamesItPromises)
{
    const QByteArray zip = sim::ZipBytes(sim::HostileMembers());
    ASSERT_FALSE(zip.isEmpty());
    // The names must appear in the archive bytes verbatim, so an extractor that reads them gets
    // each unsafe form exactly as written.
    for (const char* name : {"../evil.txt", "/tmp/korvantis-evil.txt", "C:/evil4.txt", "a\\..\\..\\evil3.txt"})
        EXPECT_TRUE(zip.contains(name)) << name;
}

}  // namespace
