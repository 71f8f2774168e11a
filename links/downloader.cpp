#include "links/downloader.h"

#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <atomic>

#include "links/endpoints.h"
#include "platform/file_replace.h"

namespace korvantis::links {

namespace download_guard {
namespace {
// On at start only when the variable holds exactly 1; qEnvironmentVariableIntValue gives 0 when it
// is unset or not a number.
std::atomic<bool> g_loopbackOnly{qEnvironmentVariableIntValue("KORVANTIS_LOOPBACK_ONLY") == 1};
std::function<void(const QUrl&)>& Hook()
{
    // A function-local static is built at its first use, so setting or reading the hook never
    // depends on the order of static initialization.
    static std::function<void(const QUrl&)> hook;
    return hook;
}
}  // namespace

void SetLoopbackOnly(bool on) { g_loopbackOnly = on; }
bool LoopbackOnly() { return g_loopbackOnly; }
void SetOutsideRequestHook(std::function<void(const QUrl&)> hook) { Hook() = std::move(hook); }

// Host names other than "localhost" are never resolved: they must parse as an address that
// QHostAddress calls loopback, otherwise they are refused.
bool IsLoopbackHost(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    QHostAddress a;
    return a.setAddress(host) && a.isLoopback();
}

void ReportOutside(const QUrl& url)
{
    // With no hook set, an outside request is only refused, not reported.
    if (Hook())
        Hook()(url);
}
}  // namespace download_guard

namespace {
// A body sent compressed (and unpacked by the network layer) has another
// length than the one announced.
bool Encoded(const QNetworkReply& r)
{
    // A missing header or "identity" means the announced Content-Length is the length of the
    // stored body.
    const QByteArray e = r.rawHeader("Content-Encoding").trimmed().toLower();
    return !e.isEmpty() && e != "identity";
}

// Why the network layer would not follow a redirect: mostly one to
// another scheme ("file://", "ftp://").
QString RedirectRefusal(const QNetworkReply& r)
{
    const QUrl to = r.url().resolved(QUrl(QString::fromUtf8(r.rawHeader("Location").trimmed())));
    const QString scheme = to.scheme().toLower();
    if (!scheme.isEmpty() && scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return QStringLiteral("redirect to ") + scheme + QStringLiteral(":// refused");
    return QStringLiteral("redirect to ") + to.toString() + QStringLiteral(" refused");
}
}  // namespace

Downloader::Downloader(RunLogs& errorLog, QObject* parent) : QObject(parent), errorLog_(errorLog)
{
    // The answer, stall and deadline timers fire once. The slow timer repeats, so OnSlowCheck runs
    // every SlowWindowMs.
    answerTimer_.setSingleShot(true);
    stallTimer_.setSingleShot(true);
    connect(&answerTimer_, &QTimer::timeout, this, [this] { Fail(QStringLiteral("no answer from the server")); });
    connect(&stallTimer_, &QTimer::timeout, this, [this] { Fail(QStringLiteral("transfer stalled")); });
    deadlineTimer_.setSingleShot(true);
    connect(&deadlineTimer_, &QTimer::timeout, this, [this] {
        // The limit is rounded up to whole seconds: 600000 ms gives 600 s, and 1500 ms gives 2 s.
        Fail(QStringLiteral("download not done within %1 s").arg((DeadlineMs + 999) / 1000));
    });
    connect(&slowTimer_, &QTimer::timeout, this, &Downloader::OnSlowCheck);
}

// Counts every byte since the last check, including redirect and error bodies. With the defaults,
// 5000 bytes in a window fail as "5000 bytes in 30 s".
void Downloader::OnSlowCheck()
{
    const qint64 got = arrived_ - receivedAtCheck_;
    receivedAtCheck_ = arrived_;
    if (got < SlowMinBytes)
        Fail(QStringLiteral("transfer too slow: %1 bytes in %2 s").arg(got).arg(SlowWindowMs / 1000.0));
}

Downloader::~Downloader()
{
    if (reply_) {
        // Disconnecting first keeps the abort's finished signal from reaching OnFinished and the
        // callback while the object is being destroyed.
        reply_->disconnect(this);
        reply_->abort();
        delete reply_;
    }
    if (part_.isOpen()) {
        part_.close();
        part_.remove();
    }
}

// Only the loopback guard, checked last, reports the address to the hook.
QString Downloader::Refusal(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return QStringLiteral("not a web address");
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return QStringLiteral("only http and https are fetched");
    if (download_guard::LoopbackOnly() && !download_guard::IsLoopbackHost(url.host())) {
        download_guard::ReportOutside(url);
        return QStringLiteral("refused: ") + url.host() + QStringLiteral(" is not on the loopback interface");
    }
    return {};
}

bool Downloader::Start(const QString& url, const QString& file, Done done)
{
    if (busy_)
        return false;
    busy_ = true;
    // The serial taken by the deferred lambdas lets an outcome queued for an earlier start do
    // nothing once a later start has begun.
    ++serial_;
    url_ = url;
    file_ = file;
    done_ = std::move(done);
    failure_.clear();
    received_ = 0;
    redirects_ = 0;
    arrived_ = 0;
    receivedAtCheck_ = 0;
    // Emitted before any check, so a refused address still gets its matching false from Finish.
    emit activeChanged(true);

    const QUrl u(url);
    const QString refused = Refusal(u);
    if (!refused.isEmpty()) {
        // Told from the event loop, like every other outcome.
        QTimer::singleShot(0, this, [this, refused, serial = serial_] {
            if (busy_ && serial == serial_) Finish({false, refused, 0, 0});
        });
        return true;
    }
    // Truncate discards whatever an earlier failed attempt left in the part file.
    part_.setFileName(PartName(file));
    if (!part_.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        const QString why = QStringLiteral("cannot write ") + part_.fileName();
        QTimer::singleShot(0, this, [this, why, serial = serial_] {
            if (busy_ && serial == serial_) Finish({false, why, 0, 0});
        });
        return true;
    }

    currentUrl_ = u;
    QNetworkRequest req(u);
    req.setHeader(QNetworkRequest::UserAgentHeader, ProgramUserAgent());
    // Under this policy each redirect waits until OnRedirected emits redirectAllowed, so its
    // checks run before it is followed.
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    // The count is kept here (the network layer ends a redirect loop with
    // no error and a status of 100); its own limit is never reached first.
    req.setMaximumRedirectsAllowed(kMaxRedirects + 5);
    if (!net_)
        net_ = std::make_unique<QNetworkAccessManager>();
    reply_ = net_->get(req);
    connect(reply_, &QNetworkReply::redirected, this, &Downloader::OnRedirected);
    // The header has come: the answer timer stops, and from now on a lack of data for
    // StallTimeoutMs fails the transfer.
    connect(reply_, &QNetworkReply::metaDataChanged, this, [this] {
        answerTimer_.stop();
        stallTimer_.start(StallTimeoutMs);
    });
    connect(reply_, &QNetworkReply::readyRead, this, &Downloader::OnReadyRead);
    connect(reply_, &QNetworkReply::finished, this, &Downloader::OnFinished);
    answerTimer_.start(AnswerTimeoutMs);
    deadlineTimer_.start(DeadlineMs);
    slowTimer_.start(SlowWindowMs);
    return true;
}

void Downloader::Cancel()
{
    // A refusal still waiting on its zero-delay timer has no reply and is not cancelled.
    if (busy_ && reply_)
        Fail(CancelledReason());
}

void Downloader::OnRedirected(const QUrl& to)
{
    // The address that answered with the redirect: the reply's own may
    // already name the new one.
    const QUrl from = currentUrl_;
    const QUrl next = from.resolved(to);
    // The eleventh redirect fails the transfer.
    if (++redirects_ > kMaxRedirects) {
        Fail(QStringLiteral("too many redirects"));
        return;
    }
    QString refused = Refusal(to);
    if (refused.isEmpty() && from.scheme().toLower() == QLatin1String("https") &&
        to.scheme().toLower() != QLatin1String("https"))
        refused = QStringLiteral("redirect from https to http refused");
    if (!refused.isEmpty()) {
        Fail(refused);
        return;
    }
    // What came before the redirect is no part of the file.
    part_.resize(0);
    part_.seek(0);
    received_ = 0;
    currentUrl_ = next;
    answerTimer_.start(AnswerTimeoutMs);
    stallTimer_.stop();
    emit reply_->redirectAllowed();
}

void Downloader::OnReadyRead()
{
    if (!reply_)
        return;
    const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Reading everything and restarting the stall timer on any answer, including bodies that are
    // not stored, keeps a slow redirect from counting as a stall.
    const QByteArray data = reply_->readAll();
    arrived_ += data.size();
    answerTimer_.stop();
    stallTimer_.start(StallTimeoutMs);
    // The body of a redirect or an error answer is not stored.
    if (status < 200 || status > 299)
        return;
    if (part_.write(data) != data.size()) {
        Fail(QStringLiteral("cannot write ") + part_.fileName());
        return;
    }
    received_ += data.size();
    const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
    // The total is -1 without a Content-Length or with an encoded body. For example, 2048 bytes
    // stored of an announced 10000 give progress(2048, 10000).
    emit progress(received_, length.isValid() && !Encoded(*reply_) ? length.toLongLong() : -1);
}

void Downloader::Fail(const QString& reason)
{
    // A timer or cancel after the end does nothing. failure_ is set before the abort, so
    // OnFinished reports it instead of the abort's own error.
    if (!busy_)
        return;
    failure_ = reason;
    if (reply_)
        reply_->abort();   // finished() follows, with failure_ set
    else
        Finish({false, reason, 0, 0});
}

void Downloader::OnFinished()
{
    QNetworkReply* r = reply_;
    if (!r)
        return;
    // Drains the data still buffered before judging the outcome.
    if (r->error() == QNetworkReply::NoError && failure_.isEmpty())
        OnReadyRead();
    StopTimers();
    const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QVariant length = r->header(QNetworkRequest::ContentLengthHeader);
    DownloadOutcome out;
    out.Status = status;
    // The first matching case gives the reason. For example, an error answer with status 404 gives
    // "HTTP status 404", and a 200 announcing 1000 bytes with 900 stored gives "incomplete
    // transfer: 900 of 1000 bytes".
    if (!failure_.isEmpty())
        out.Reason = failure_;
    else if (r->error() == QNetworkReply::TooManyRedirectsError)
        out.Reason = QStringLiteral("too many redirects");
    else if (r->error() == QNetworkReply::InsecureRedirectError)
        out.Reason = QStringLiteral("redirect from https to http refused");
    else if (r->error() != QNetworkReply::NoError && status >= 300 && status <= 399)
        out.Reason = RedirectRefusal(*r);
    else if (r->error() == QNetworkReply::NoError && redirects_ > 0 && status < 200)
        out.Reason = QStringLiteral("too many redirects");   // how the network layer ends some loops
    else if (r->error() != QNetworkReply::NoError && (status < 200 || status > 299) && status != 0)
        out.Reason = QStringLiteral("HTTP status %1").arg(status);
    else if (r->error() != QNetworkReply::NoError)
        out.Reason = r->errorString();
    else if (status < 200 || status > 299)
        out.Reason = QStringLiteral("HTTP status %1").arg(status);
    else if (length.isValid() && !Encoded(*r) && length.toLongLong() != received_)
        out.Reason = QStringLiteral("incomplete transfer: %1 of %2 bytes").arg(received_).arg(length.toLongLong());
    reply_ = nullptr;
    r->disconnect(this);
    // deleteLater, because this runs inside the reply's own finished signal.
    r->deleteLater();

    if (out.Reason.isEmpty()) {
        // One rename over the old file, once the new one is whole on the
        // disk: it is either the old or the new.
        const ReplaceOutcome r = ReplaceWithWritten(part_, file_);
        // The stage tells whether writing the part file or the rename failed.
        if (r.Stage == ReplaceStage::Write)
            out.Reason = QStringLiteral("cannot write ") + part_.fileName() + QStringLiteral(": ") + r.Reason;
        else if (!r.Ok())
            out.Reason = QStringLiteral("cannot rename to ") + file_ + QStringLiteral(": ") + r.Reason;
    }
    out.Ok = out.Reason.isEmpty();
    out.Bytes = out.Ok ? received_ : 0;
    Finish(out);
}

void Downloader::StopTimers()
{
    answerTimer_.stop();
    stallTimer_.stop();
    deadlineTimer_.stop();
    slowTimer_.stop();
}

void Downloader::Finish(DownloadOutcome outcome)
{
    StopTimers();
    if (part_.isOpen())
        part_.close();
    if (!outcome.Ok) {
        QFile::remove(PartName(file_));
        errorLog_.WriteErrorLog(QStringLiteral("DownloadFile ") + url_ + QStringLiteral(" -> ") + file_);
    }
    busy_ = false;
    // done_ is taken out and busy_ is cleared before the callback runs, so the callback may start
    // the next download.
    Done done = std::move(done_);
    done_ = nullptr;
    emit activeChanged(false);
    if (done)
        done(outcome);
}

bool FetchIfMissing(Downloader& downloader, const QString& url, const QString& file, Downloader::Done done)
{
    if (downloader.Busy())
        return false;
    // Any regular file at that path counts as present, whatever it holds; done runs at once with
    // its size. A folder there is not a file, so it is fetched.
    if (QFileInfo(file).isFile()) {
        DownloadOutcome present;
        present.Ok = true;
        present.Bytes = QFileInfo(file).size();
        done(present);
        return true;
    }
    return downloader.Start(url, file, std::move(done));
}

}  // namespace korvantis::links
