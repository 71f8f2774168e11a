#pragma once
// A device on a pseudo-terminal that records what it gets and sends what it
// is given; with Endless set it sends 'x' for as long as the line takes it.
#include <QByteArray>
#include <atomic>
#include <mutex>

#include "sim/pty.h"

namespace sim = korvantis::sim;

class ScriptDevice : public sim::PtyDevice {
public:
    void Received(const char* data, qint64 n, double) override
    {
        std::lock_guard<std::mutex> lock(mu_);
        got_.append(data, n);
    }
    QByteArray Produce(qint64 max, double) override
    {
        std::lock_guard<std::mutex> lock(mu_);
        if (Endless.load())
            return QByteArray(max, 'x');
        const QByteArray out = toSend_.left(max);
        toSend_.remove(0, out.size());
        return out;
    }
    void Queue(const QByteArray& b)
    {
        std::lock_guard<std::mutex> lock(mu_);
        toSend_ += b;
    }
    // Bytes queued and not yet handed to the line.
    qsizetype Left()
    {
        std::lock_guard<std::mutex> lock(mu_);
        return toSend_.size();
    }
    QByteArray Got()
    {
        std::lock_guard<std::mutex> lock(mu_);
        return got_;
    }
    std::atomic<bool> Endless{false};

private:
    std::mutex mu_;
    QByteArray got_, toSend_;
};
