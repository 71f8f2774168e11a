#pragma once
// Fetches one web address into a file without blocking the main loop: the
// transfer runs on the event loop while the timer keeps reading and decoding,
// and the caller is told the outcome through a callback.  The file appears
// only after a complete transfer with a 2xx answer: the body goes into
// "<file>.part" in the same folder, which is renamed over the file at the
// end and deleted on every failure, so an older file stays as it was.
// A transfer that gets no answer within the answer time-out, or no data for
// the stall time-out, fails; so does one that is not done by its deadline,
// or that brings fewer than SlowMinBytes in any SlowWindowMs (a server that
// trickles a byte now and then would otherwise hold it for hours).  One
// transfer at a time: a start while one is under way is refused.  Only http
// and https are fetched; redirects are followed (up to ten, never from
// https to http, never to another scheme).
#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <functional>

#include "intake/run_logs.h"
#include <memory>
#include "links/layer.h"

class QNetworkReply;

namespace korvantis::links {

struct DownloadOutcome {
    bool Ok = false;
    QString Reason;      // why it failed, for the info list
    int Status = 0;      // the HTTP status, 0 when none came
    qint64 Bytes = 0;    // bytes stored
};

// The guard of the test runs: while it is on, a request to any host other
// than the loopback interface is refused, and the hook hears of it (the
// tests make it a failure).  KORVANTIS_LOOPBACK_ONLY=1 in the environment
// turns it on too.
namespace download_guard {
void SetLoopbackOnly(bool on);
bool LoopbackOnly();
void SetOutsideRequestHook(std::function<void(const QUrl&)> hook);
// True for 127.0.0.0/8, ::1 and "localhost".
bool IsLoopbackHost(const QString& host);
}  // namespace download_guard

class Downloader : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(const DownloadOutcome&)>;

    // errorLog: "DownloadFile <url> -> <file>" for every failed fetch.
    explicit Downloader(RunLogs& errorLog, QObject* parent = nullptr);
    // The error log the failed fetches go to.
    RunLogs& ErrorLog() const { return errorLog_; }
    ~Downloader() override;

    // Starts fetching url into file (a full name).  False, with nothing
    // started and done not called, when a transfer is under way; else done
    // is called once, later, from the event loop.
    bool Start(const QString& url, const QString& file, Done done);
    bool Busy() const { return busy_; }
    // Ends a transfer under way as a failure ("cancelled").
    void Cancel();

    // Time-outs in milliseconds: until the answer's header, and without data.
    int AnswerTimeoutMs = 15000;
    int StallTimeoutMs = 30000;
    // The whole transfer, redirects included, in milliseconds.
    int DeadlineMs = 10 * 60 * 1000;
    // The least a running transfer must bring in each window.
    int SlowWindowMs = 30000;
    qint64 SlowMinBytes = 8192;
    // The reason of a transfer ended by Cancel.
    static QString CancelledReason() { return QStringLiteral("download cancelled"); }

    static QString PartName(const QString& file) { return file + QStringLiteral(".part"); }

signals:
    // A transfer started (true) or ended (false).
    void activeChanged(bool active);
    // Bytes of the body so far, and the whole length (-1 when unknown).
    void progress(qint64 received, qint64 total);

private:
    RunLogs& errorLog_;
    void OnSlowCheck();
    void OnRedirected(const QUrl& to);
    void OnReadyRead();
    void OnFinished();
    void Fail(const QString& reason);
    void StopTimers();
    void Finish(DownloadOutcome outcome);
    // A reason to refuse the address, or empty.
    static QString Refusal(const QUrl& url);

    // Made at the first download: the manager starts its proxy and network
    // status helpers when it is made, which a run without downloads never needs.
    std::unique_ptr<QNetworkAccessManager> net_;
    QPointer<QNetworkReply> reply_;
    QFile part_;
    QString url_;
    QUrl currentUrl_;         // the address asked last (after redirects)
    QString file_;
    Done done_;
    bool busy_ = false;
    unsigned serial_ = 0;     // counts the starts
    QString failure_;         // set before an abort of our own
    QTimer answerTimer_;
    QTimer stallTimer_;
    QTimer deadlineTimer_;
    QTimer slowTimer_;
    qint64 received_ = 0;
    static constexpr int kMaxRedirects = 10;
    int redirects_ = 0;
    qint64 receivedAtCheck_ = 0;   // all bytes of the answers, at the last slow check
    qint64 arrived_ = 0;           // all bytes of the answers so far
};

// Fetches url into file only when file is not there yet (a file left from
// an earlier attempt is used as it is, and done is called at once).  False
// when a transfer is under way.
bool FetchIfMissing(Downloader& downloader, const QString& url, const QString& file, Downloader::Done done);

}  // namespace korvantis::links
