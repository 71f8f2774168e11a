#pragma once
// A real "disk full" for the test process: a file size limit (RLIMIT_FSIZE)
// with SIGXFSZ ignored makes every write past the limit fail with EFBIG,
// the way a full file system fails it with ENOSPC.  The old limit and
// signal action come back when the object goes.
#include <csignal>
#include <sys/resource.h>

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        struct sigaction ignore = {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        ::sigaction(SIGXFSZ, &ignore, &oldAction_);
        rlimit r = old_;
        r.rlim_cur = bytes;
        on_ = ::setrlimit(RLIMIT_FSIZE, &r) == 0;
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        ::sigaction(SIGXFSZ, &oldAction_, nullptr);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    // The limit holds (a process may always lower its own).
    bool On() const { return on_; }

private:
    rlimit old_ = {};
    struct sigaction oldAction_ = {};
    bool on_ = false;
};
