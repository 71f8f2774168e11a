// The downloader over HTTPS against a TLS server on the loopback interface
// whose certificate is made for the test run: a certificate nobody vouches
// for is refused and leaves no file, a trusted one fetches the file, and a
// redirect from https to plain http is refused.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTemporaryDir>
#include <memory>

#include "links/downloader.h"
#include "sim/http_server.h"
#include "tests/test_support.h"

using namespace korvantis::links;
namespace sim = korvantis::sim;

using testsupport::ReadAll;
using testsupport::WaitFor;

namespace {

// A self-signed certificate for 127.0.0.1 and localhost, made once per run
// with the openssl tool into a folder of its own.
struct TestCertificate {
    // Stays null when any step of making the certificate fails; Error then says which step it was.
    QSslCertificate Certificate;
    QSslKey Key;
    // Empty when the certificate and key are both usable; SetUp fails each test with this text
    // otherwise.
    QString Error;
};

const TestCertificate& MadeCertificate()
{
    // Made once per process by the static lambda. A failure is cached too, so every test reports
    // the same error rather than running openssl again.
    static const TestCertificate made = [] {
        TestCertificate t;
        // Static, so the folder and its PEM files outlive the lambda and are removed only at
        // process exit.
        static QTemporaryDir dir;
        const QString key = dir.path() + QStringLiteral("/key.pem");
        const QString crt = dir.path() + QStringLiteral("/crt.pem");
        QProcess p;
        p.start(QStringLiteral("openssl"),
                {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", key,
                 "-out", crt, "-days", "2", "-subj", "/CN=localhost", "-addext",
                 "subjectAltName=DNS:localhost,IP:127.0.0.1"});
        // Waits at most 20 s for openssl; a timeout or a nonzero exit both record the tool's
        // stderr.
        if (!p.waitForFinished(20000) || p.exitCode() != 0) {
            t.Error = QStringLiteral("openssl failed: ") + QString::fromLocal8Bit(p.readAllStandardError());
            return t;
        }
        const QList<QSslCertificate> certs = QSslCertificate::fromPath(crt);
        QFile k(key);
        if (certs.isEmpty() || !k.open(QIODevice::ReadOnly)) {
            t.Error = QStringLiteral("certificate not readable");
            return t;
        }
        t.Certificate = certs.first();
        // The key was made with an EC curve, so it is read as an EC key; a wrong type would give a
        // null key.
        t.Key = QSslKey(k.readAll(), QSsl::Ec);
        if (t.Key.isNull())
            t.Error = QStringLiteral("key not readable");
        return t;
    }();
    return made;
}

// Answers every GET with a fixed answer over TLS and closes.
class TlsServer : public QObject {
public:
    explicit TlsServer(const TestCertificate& cert)
    {
        QSslConfiguration c = QSslConfiguration::defaultConfiguration();
        c.setLocalCertificate(cert.Certificate);
        c.setPrivateKey(cert.Key);
        // Only the server side is configured, and it asks the client for no certificate of its
        // own.
        c.setPeerVerifyMode(QSslSocket::VerifyNone);
        server_.setSslConfiguration(c);
        connect(&server_, &QTcpServer::pendingConnectionAvailable, this, [this] {
            // Drains every pending connection, because one signal may stand for several.
            while (QTcpSocket* s = server_.nextPendingConnection()) {
                auto* socket = s;
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    request_ += socket->readAll();
                    // A GET has no body, so the end of the headers ends the request; the answer is
                    // sent once, then the socket closes.
                    if (!request_.contains("\r\n\r\n"))
                        return;
                    socket->write(Answer);
                    socket->disconnectFromHost();
                    // Counts answers actually written. A refused handshake never gets this far, so
                    // the count stays 0.
                    ++answered;
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    // Port 0 lets the system pick a free port; Url reads it back afterwards.
    bool Listen() { return server_.listen(QHostAddress::LocalHost, 0); }
    QString Url(const char* path) const
    {
        return QStringLiteral("https://127.0.0.1:") + QString::number(server_.serverPort()) + QLatin1String(path);
    }

    QByteArray Answer;
    int answered = 0;

private:
    QSslServer server_;
    QByteArray request_;
};

QByteArray Ok(const QByteArray& body)
{
    // Content-Length plus Connection: close lets the client tell a complete body from a cut one.
    return "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" +
           body;
}

class DownloadHttpsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!QSslSocket::supportsSsl())
            FAIL() << "no TLS backend";
        const TestCertificate& cert = MadeCertificate();
        ASSERT_TRUE(cert.Error.isEmpty()) << cert.Error.toStdString();
        // Saved before any test calls Trust, which changes the process-wide default. TearDown
        // restores it so a later test starts untrusted again.
        saved = QSslConfiguration::defaultConfiguration();
        server = std::make_unique<TlsServer>(cert);
        ASSERT_TRUE(server->Listen());
        ASSERT_TRUE(tmp.isValid());
        target = tmp.path() + QStringLiteral("/tile.png");
        dl.AnswerTimeoutMs = 5000;
        dl.StallTimeoutMs = 5000;
    }
    void TearDown() override { QSslConfiguration::setDefaultConfiguration(saved); }

    void Trust()
    {
        QSslConfiguration c = QSslConfiguration::defaultConfiguration();
        // The certificate is self-signed, so adding it as a CA certificate makes the server's
        // chain verify.
        c.addCaCertificate(MadeCertificate().Certificate);
        QSslConfiguration::setDefaultConfiguration(c);
    }

    DownloadOutcome Fetch(const QString& url)
    {
        bool done = false;
        DownloadOutcome outcome;
        // The callback captures locals by reference. This works only because WaitFor below runs
        // the event loop until done; on a timeout a default outcome is returned.
        EXPECT_TRUE(dl.Start(url, target, [&](const DownloadOutcome& o) {
            outcome = o;
            done = true;
        }));
        EXPECT_TRUE(WaitFor([&] { return done; }, 15000));
        return outcome;
    }

    QSslConfiguration saved;
    std::unique_ptr<TlsServer> server;
    QTemporaryDir tmp;
    QString target;
    RunLogs noErrorLog;
    Downloader dl{noErrorLog};
};

}  // namespace

TEST_F(DownloadHttpsTest, CertificateNobodyVouchesForIsRefusedAndLeavesNoFile)
{
    server->Answer = Ok("tile");
    const DownloadOutcome o = Fetch(server->Url("/5/16/10.png"));
    EXPECT_FALSE(o.Ok);
    EXPECT_FALSE(o.Reason.isEmpty());
    // The handshake fails before any request is sent, so the server answers nothing.
    EXPECT_EQ(server->answered, 0);
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_FALSE(QFile::exists(Downloader::PartName(target)));
}

TEST_F(DownloadHttpsTest, TrustedServerDeliversTheFile)
{
    Trust();
    const QByteArray body(70000, 'x');
    server->Answer = Ok(body);
    const DownloadOutcome o = Fetch(server->Url("/5/16/10.png"));
    EXPECT_TRUE(o.Ok) << o.Reason.toStdString();
    EXPECT_EQ(o.Status, 200);
    EXPECT_EQ(ReadAll(target), body);
    EXPECT_FALSE(QFile::exists(Downloader::PartName(target)));
}

TEST_F(DownloadHttpsTest, RedirectFromHttpsToPlainHttpIsRefused)
{
    Trust();
    sim::HttpServer plain;
    ASSERT_TRUE(plain.Listen());
    plain.SetBody("/tile.png", "plain");
    // The redirect target is the plain HTTP server, so following it would drop TLS.
    server->Answer = "HTTP/1.1 302 Found\r\nLocation: " + (plain.BaseUrl() + "/tile.png").toLatin1() +
                     "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    const DownloadOutcome o = Fetch(server->Url("/moved.png"));
    EXPECT_FALSE(o.Ok);
    // The plain server seeing no request shows the redirect was refused before it was followed.
    EXPECT_EQ(plain.RequestCount("/tile.png"), 0);
    EXPECT_FALSE(QFile::exists(target));
}
