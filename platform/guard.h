#pragma once
// Every handler that Qt's event loop calls runs under a guard: a failure is
// reported where the handler says and never reaches the event loop.
#include <QString>
#include <exception>
#include <functional>
#include <stdexcept>

#include "platform/layer.h"

namespace korvantis::platform {

// Raised by checked indexing and by code that wants its step's guard to
// report and go on.
class KvError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

using GuardReporter = std::function<void(const QString& what)>;

// Runs fn; on failure calls report with the failure's text and answers false.
template <typename Fn>
bool Guarded(Fn&& fn, const GuardReporter& report)
{
    try {
        fn();
        return true;
    } catch (const std::exception& e) {
        if (report) report(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        if (report) report(QStringLiteral("unknown error"));
    }
    return false;
}

// The failure of a checked index, apart from the check so that the check
// itself stays small enough to be inlined where a record is indexed on
// every frame.
[[noreturn, gnu::noinline, gnu::cold]] inline void ThrowIndexOutOfRange(long long i, const char* what)
{
    throw KvError(std::string("index out of range: ") + what + " " + std::to_string(i));
}

// Checked index: throws KvError when i is outside 0..n-1.
inline int CheckedIndex(long long i, long long n, const char* what)
{
    if (i < 0 || i >= n)
        ThrowIndexOutOfRange(i, what);
    return static_cast<int>(i);
}

}  // namespace korvantis::platform
