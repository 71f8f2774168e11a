/*
 * Turns SIGTERM, SIGINT and SIGHUP into a call of the close function from the Qt event loop. The
 * handler writes the signal number as one byte into a nonblocking socket pair. A QSocketNotifier
 * on the other end wakes Arrived, which drains the bytes, puts back the earlier actions and runs
 * close under Guarded. The sockets and saved actions are globals, so only one instance may live at
 * a time.
 */
#include "shell/close_signals.h"

#include <QSocketNotifier>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/guard.h"

namespace korvantis::shell {

namespace {

int g_pipe[2] = {-1, -1};
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
struct sigaction g_old[3];

void OnSignal(int sig)
{
    // errno is saved and put back so the interrupted code never sees the errno that write left.
    const int saved = errno;
    const unsigned char b = static_cast<unsigned char>(sig);
    if (g_pipe[0] >= 0)
        (void)!::write(g_pipe[0], &b, 1);
    errno = saved;
}

void RestoreDefaults()
{
    for (size_t i = 0; i < std::size(kSignals); ++i)
        ::sigaction(kSignals[i], &g_old[i], nullptr);
}

} // namespace

CloseOnSignals::CloseOnSignals(std::function<void()> close, QObject* parent) : QObject(parent), close_(std::move(close))
{
    // A descriptor that is still open means another instance is live.
    if (g_pipe[0] >= 0)
        throw KvError("signals are handled already");
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_pipe) != 0)
        throw KvError("no pipe for the signals");
    for (int fd : g_pipe) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    notifier_ = new QSocketNotifier(g_pipe[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { Arrived(); });
    struct sigaction sa = {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (size_t i = 0; i < std::size(kSignals); ++i)
        ::sigaction(kSignals[i], &sa, &g_old[i]);
}

CloseOnSignals::~CloseOnSignals()
{
    RestoreDefaults();
    delete notifier_;
    for (int& fd : g_pipe) {
        ::close(fd);
        fd = -1;
    }
}

void CloseOnSignals::Arrived()
{
    unsigned char b = 0;
    bool any = false;
    // This reads until the nonblocking socket is empty, and last_ keeps the last signal byte.
    while (::read(g_pipe[1], &b, 1) == 1) {
        last_ = b;
        any = true;
    }
    if (!any)
        return;
    // A second signal while closing takes its default course.
    RestoreDefaults();
    if (close_)
        Guarded(close_, nullptr);
}

}  // namespace korvantis::shell
