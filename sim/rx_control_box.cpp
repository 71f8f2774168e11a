// The rxControl on the simulated line: the probe, the start and the stop.
#include "sim/decoder_sim.h"

namespace korvantis::sim {

// ---- RxControlBox ----------------------------------------------------------

RxControlBox::RxControlBox(const TrafficOptions& traffic)
    : SimBox(traffic), ident_(QByteArrayLiteral("=ADSB-SIM 1.0\r\n"))
{
}

void RxControlBox::SetIdent(const QByteArray& text)
{
    std::lock_guard<std::mutex> lock(mu_);
    ident_ = text;
}
void RxControlBox::SetStreaming(bool on)
{
    std::lock_guard<std::mutex> lock(mu_);
    // A stream change is marked only on an off-to-on edge, so a repeated SetStreaming(true) marks
    // nothing. It is stamped with lastNow_, since this call carries no time of its own.
    if (on && !streaming_)
        MarkStreamChange(lastNow_);
    streaming_ = on;
}
bool RxControlBox::Streaming() const
{
    std::lock_guard<std::mutex> lock(mu_);
    return streaming_;
}
QByteArray RxControlBox::Received() const
{
    std::lock_guard<std::mutex> lock(mu_);
    return received_;
}
void RxControlBox::ClearLog()
{
    std::lock_guard<std::mutex> lock(mu_);
    received_.clear();
}

// Every byte is logged before the deaf_ check, so Received shows what the program sent even when
// the box ignores it. Bytes act one by one in order. '?' replies with the ident unless it is
// empty. '3' starts streaming and marks the change only if streaming was off. DC3 stops streaming
// and calls DropStream.
void RxControlBox::OnBytes(const char* data, qint64 n, double now)
{
    received_.append(data, n);
    if (deaf_)
        return;
    for (qint64 i = 0; i < n; ++i) {
        switch (data[i]) {
        case '?':
            if (!ident_.isEmpty())
                Reply(ident_, now);
            break;
        case '3':
            if (!streaming_)
                MarkStreamChange(now);
            streaming_ = true;
            break;
        case 19:   // DC3: stop at once
            streaming_ = false;
            DropStream();
            break;
        default:
            break;
        }
    }
}

bool RxControlBox::StreamOn() const { return streaming_; }

bool RxControlBox::Passes(const TrafficFrame&, bool) const { return true; }

}  // namespace korvantis::sim
