// What every simulated decoder box shares: the traffic it streams, the
// queue towards the line with its replies, the failure switches, the
// time-tag counter and the mark of where a new stream starts.  The boxes
// themselves: orvex_box.cpp, rx_control_box.cpp, beast_box.cpp.
#include "sim/decoder_sim.h"

#include <algorithm>
#include <cmath>

namespace korvantis::sim {

namespace {

// A box holds at most this many stream bytes waiting for the line; frames
// beyond it are lost, as in a box whose transmit buffer is full.
constexpr qsizetype kFifoBytes = 512;

}  // namespace

// ---- SimBox ----------------------------------------------------------------

SimBox::SimBox(const TrafficOptions& traffic) : traffic_(traffic) {}
SimBox::~SimBox() = default;

void SimBox::SetDeaf(bool on)
{
    std::lock_guard<std::mutex> lock(mu_);
    deaf_ = on;
}

void SimBox::SetReplyDelayMs(int ms)
{
    std::lock_guard<std::mutex> lock(mu_);
    replyDelayMs_ = std::max(0, ms);
}

void SimBox::SetVanished(bool on)
{
    std::lock_guard<std::mutex> lock(mu_);
    vanished_ = on;
    if (on) {
        replies_.clear();
        out_.clear();
        outOffset_ = 0;
        streamBytes_ = 0;
    }
}

void SimBox::SetCorruptEvery(int n)
{
    std::lock_guard<std::mutex> lock(mu_);
    corruptEvery_ = std::max(0, n);
}

int SimBox::FramesSent() const
{
    std::lock_guard<std::mutex> lock(mu_);
    return framesSent_;
}

void SimBox::SetTagClock(double hz)
{
    std::lock_guard<std::mutex> lock(mu_);
    tagClock_ = hz > 0 ? hz : 12000000.0;
}

void SimBox::Inject(const QByteArray& bytes)
{
    std::lock_guard<std::mutex> lock(mu_);
    out_.push_back(Chunk{bytes, true});
}

void SimBox::SetRecordOutput(bool on)
{
    std::lock_guard<std::mutex> lock(mu_);
    if (on && !record_ && recorded_.isEmpty())
        recordedFrom_ = sent_;
    record_ = on;
}

QByteArray SimBox::OutputFrom(qint64 position) const
{
    std::lock_guard<std::mutex> lock(mu_);
    if (position < recordedFrom_)
        return QByteArray();
    return recorded_.mid(position - recordedFrom_);
}

QByteArray SimBox::Output() const
{
    std::lock_guard<std::mutex> lock(mu_);
    return recorded_;
}

qint64 SimBox::BytesSent() const
{
    std::lock_guard<std::mutex> lock(mu_);
    return sent_;
}

SimBox::StreamMark SimBox::LastStreamChange() const
{
    std::lock_guard<std::mutex> lock(mu_);
    return mark_;
}

void SimBox::MarkStreamChange(double now)
{
    // The counter starts with the box's first output: a command before it
    // finds it at 0.
    mark_ = StreamMark{-1, now, started_ ? Counter(now) : 0};
    markPending_ = true;
}

void SimBox::QueueStream(QByteArray bytes)
{
    if (markPending_) {
        // Starts after everything queued before it.
        qint64 at = sent_ - outOffset_;
        for (const Chunk& c : out_)
            at += c.Bytes.size();
        mark_.Position = at;
        markPending_ = false;
    }
    streamBytes_ += bytes.size();
    out_.push_back(Chunk{std::move(bytes), false});
}

void SimBox::Received(const char* data, qint64 n, double now)
{
    std::lock_guard<std::mutex> lock(mu_);
    lastNow_ = now;
    if (vanished_)
        return;
    OnBytes(data, n, now);
}

void SimBox::Reply(const QByteArray& bytes, double now)
{
    replies_.push_back(Pending{now + replyDelayMs_ / 1000.0, bytes});
}

void SimBox::DropStream()
{
    std::deque<Chunk> kept;
    for (size_t i = 0; i < out_.size(); ++i) {
        // A frame already half on the line is finished.
        if (out_[i].IsReply || (i == 0 && outOffset_ > 0))
            kept.push_back(std::move(out_[i]));
    }
    if (kept.empty() || !(outOffset_ > 0))
        outOffset_ = 0;
    out_.swap(kept);
    streamBytes_ = 0;
    for (size_t i = 0; i < out_.size(); ++i)
        if (!out_[i].IsReply)
            streamBytes_ += out_[i].Bytes.size() - (i == 0 ? outOffset_ : 0);
}

uint64_t SimBox::Counter(double now) const
{
    const double ticks = std::max(0.0, now - counterZero_) * tagClock_;
    return static_cast<uint64_t>(ticks) & 0xFFFFFFFFFFFFull;
}

void SimBox::ResetCounter(double now) { counterZero_ = now; }

void SimBox::SetCopyFrames(bool on)
{
    std::lock_guard<std::mutex> lock(mu_);
    copy_ = on;
    if (!on)
        copied_.clear();
}

QByteArray SimBox::TakeCopiedFrames()
{
    std::lock_guard<std::mutex> lock(mu_);
    QByteArray out;
    out.swap(copied_);
    return out;
}

QByteArray SimBox::Encode(const Frame& f, bool is112, double now) const
{
    switch (Format()) {
    case StreamFormat::Text:
        return TextLine(f, is112) + "\r\n";
    case StreamFormat::Tagged:
        return TaggedLine(f, is112, Counter(now)) + "\r\n";
    case StreamFormat::Binary: {
        // Signal level: some plausible value that varies from frame to frame.
        const uint8_t signal = static_cast<uint8_t>(0x40 + (f[3] ^ f[5]) % 0x80);
        return BinaryRecord(f, is112, Counter(now), signal, true);
    }
    }
    return QByteArray();
}

QByteArray SimBox::Produce(qint64 max, double now)
{
    std::lock_guard<std::mutex> lock(mu_);
    lastNow_ = now;
    if (!started_) {
        started_ = true;
        counterZero_ = now;
    }
    // The traffic flies on whether or not the box sends it.
    scratch_.clear();
    traffic_.Until(now, scratch_);
    if (vanished_)
        return QByteArray();
    // Replies go out after what is already queued, before new frames.
    while (!replies_.empty() && replies_.front().Due <= now) {
        out_.push_back(Chunk{replies_.front().Bytes, true});
        replies_.pop_front();
    }
    if (StreamOn()) {
        for (TrafficFrame& f : scratch_) {
            bool crcOk = true;
            ++trafficCount_;
            if (corruptEvery_ > 0 && trafficCount_ % corruptEvery_ == 0) {
                f.Data[5] ^= 0x10;
                crcOk = false;
                ++damaged_;
            }
            if (!Passes(f, crcOk))
                continue;
            if (streamBytes_ >= kFifoBytes)
                continue;
            if (copy_)
                copied_ += TextLine(f.Data, f.Long) + "\r\n";
            QueueStream(Encode(f.Data, f.Long, now));
            ++framesSent_;
        }
        QByteArray extra;
        Extra(now, extra);
        if (!extra.isEmpty())
            QueueStream(std::move(extra));
    }
    QByteArray out;
    while (!out_.empty() && out.size() < max) {
        Chunk& c = out_.front();
        const qsizetype left = c.Bytes.size() - outOffset_;
        const qsizetype take = std::min<qsizetype>(left, max - out.size());
        out.append(c.Bytes.constData() + outOffset_, take);
        if (!c.IsReply)
            streamBytes_ -= take;
        outOffset_ += take;
        if (outOffset_ >= c.Bytes.size()) {
            out_.pop_front();
            outOffset_ = 0;
        }
    }
    sent_ += out.size();
    if (record_)
        recorded_ += out;
    return out;
}

}  // namespace korvantis::sim
