#pragma once
// Shared test helpers: bounded waits that run the event loop, free loopback
// ports, a recorder of the run logs, readable failure output for Qt texts,
// allocation counting in the sanitizer builds, widgets looked up by their
// object names, and whole files read and written.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QRgb>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <ostream>
#include <stdexcept>
#include <string>

#include "intake/run_logs.h"
#include "tests/qt_printers.h"

using namespace korvantis::intake;

// AddressSanitizer is on: gcc says so with __SANITIZE_ADDRESS__, clang only
// through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define KV_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KV_TEST_ASAN 1
#endif
#endif

#if defined(KV_TEST_ASAN)
// From the sanitizer runtime's allocator interface.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                         void (*free_hook)(const volatile void*));
#endif

namespace testsupport {

// A white pixel of an RGB32 picture.
inline constexpr QRgb kWhitePixel = 0xFFFFFFFF;

// Runs the event loop until pred holds or ms have passed; answers pred.
template <typename Pred>
bool WaitFor(Pred pred, int ms = 3000)
{
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > ms)
            return pred();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::usleep(200);
    }
    return true;
}

// The same, by the name the newer tests use.
template <typename Pred>
bool WaitUntil(Pred pred, int timeoutMs = 3000)
{
    return WaitFor(pred, timeoutMs);
}

// Runs the event loop for ms and answers whether pred held all along; stops
// at the first moment it does not.  For the checks that something does NOT
// happen, where there is no event to wait for.
template <typename Pred>
bool HoldsFor(Pred pred, int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        if (!pred())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(200);
    }
    return pred();
}

// Runs the event loop for ms.
inline void Spin(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(200);
    }
}

// A loopback port that was free a moment ago.
inline quint16 FreePort()
{
    QTcpServer s;
    if (!s.listen(QHostAddress::LocalHost, 0))
        return 0;
    return s.serverPort();
}

// The run logs as the tests see them: the run log ("/L") as lines, each
// built from the WriteLog pieces before its WriteLogLine, with the piece
// still open in pending; the error log ("/E"); the decoded-data list; the
// receive log ("/U").  open is what LogOpen answers, receiveOpen what
// ReceiveLogOpen answers; what is written while closed is still recorded,
// so a test can see that nothing was.
class RecordingLogs : public RunLogs {
public:
    bool open = true;
    bool receiveOpen = false;
    QString pending;
    QStringList lines;
    QStringList errors;
    QStringList decoded;
    QList<QByteArray> received;

    bool ReceiveLogOpen() const override { return receiveOpen; }
    void WriteReceiveLog(const QByteArray& line) override { received << QByteArray(line.constData(), line.size()); }
    bool LogOpen() const override { return open; }
    void WriteLog(const QString& text) override { pending += text; }
    void WriteLogLine(const QString& text) override
    {
        pending += text;
        lines << pending;
        pending.clear();
    }
    void WriteErrorLog(const QString& text) override { errors << text; }
    void ShowDecoded(const QString& text) override { decoded << text; }

    // Everything written to the run log, lines and open piece run together.
    QString RunLogText() const { return lines.join(QString()) + pending; }
    void ClearRunLog()
    {
        lines.clear();
        pending.clear();
    }
    void Clear()
    {
        ClearRunLog();
        errors.clear();
        decoded.clear();
        received.clear();
    }
};

// Counts the heap allocations made between Start and Stop, in the builds
// with AddressSanitizer (whose allocator has the hooks); elsewhere
// Available() is false.
class AllocationCounter {
public:
    static bool Available()
    {
#if defined(KV_TEST_ASAN)
        static const bool installed = __sanitizer_install_malloc_and_free_hooks(&OnMalloc, &OnFree) != 0;
        return installed;
#else
        return false;
#endif
    }
    void Start()
    {
        Count() = 0;
        Counting() = true;
    }
    long Stop()
    {
        Counting() = false;
        return Count().load();
    }

private:
    static std::atomic<bool>& Counting()
    {
        static std::atomic<bool> on{false};
        return on;
    }
    static std::atomic<long>& Count()
    {
        static std::atomic<long> n{0};
        return n;
    }
    static void OnMalloc(const volatile void*, size_t)
    {
        if (Counting().load(std::memory_order_relaxed))
            Count().fetch_add(1, std::memory_order_relaxed);
    }
    static void OnFree(const volatile void*) {}
};

// A window's widget, action or timer found by its object name below root;
// throws (a test failure) when there is none of that name and type.
template <class T>
T* Find(const QObject* root, const char* name)
{
    T* found = root ? root->findChild<T*>(QLatin1String(name)) : nullptr;
    if (!found)
        throw std::runtime_error(std::string("no child named \"") + name + "\" of the wanted type");
    return found;
}
template <class T>
T* Find(const QObject& root, const char* name)
{
    return Find<T>(&root, name);
}

// A file's bytes; empty when it cannot be read.
inline QByteArray ReadAll(const QString& name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes a file whole, making its folder first; a failure fails the test.
inline void Write(const QString& name, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(name).absolutePath());
    QFile f(name);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        ADD_FAILURE() << "cannot write " << name.toStdString();
}

// Compares text with a recorded file line by line, naming the first line
// that differs.  With KORVANTIS_RECORD_GOLDEN set it writes the file
// instead and skips the test.
inline void ExpectSameAsRecorded(const QByteArray& text, const char* file)
{
    if (qEnvironmentVariableIsSet("KORVANTIS_RECORD_GOLDEN")) {
        QFile f(QString::fromLatin1(file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        GTEST_SKIP() << "recorded " << file;
    }
    QFile f(QString::fromLatin1(file));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << file;
    const QList<QByteArray> want = f.readAll().split('\n');
    const QList<QByteArray> got = text.split('\n');
    for (qsizetype i = 0; i < std::min(want.size(), got.size()); ++i)
        ASSERT_EQ(want[i].toStdString(), got[i].toStdString()) << "first difference at line " << i + 1;
    EXPECT_EQ(want.size(), got.size());
}

} // namespace testsupport
