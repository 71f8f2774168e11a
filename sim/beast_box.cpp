// The Beast on the simulated line: the setting letters and the stream they
// shape.
#include "sim/decoder_sim.h"

namespace korvantis::sim {

// ---- BeastBox --------------------------------------------------------------

BeastBox::BeastBox(const TrafficOptions& traffic) : SimBox(traffic) {}

// Each getter takes mu_ because OnBytes changes these fields on the harness worker thread under
// the same lock.
QByteArray BeastBox::Letters() const
{
    std::lock_guard<std::mutex> lock(mu_);
    return letters_;
}
QByteArray BeastBox::Received() const
{
    std::lock_guard<std::mutex> lock(mu_);
    return received_;
}
void BeastBox::ClearLog()
{
    std::lock_guard<std::mutex> lock(mu_);
    letters_.clear();
    received_.clear();
}
bool BeastBox::Binary() const
{
    std::lock_guard<std::mutex> lock(mu_);
    return binary_;
}
bool BeastBox::OnlyDf11Df17() const
{
    std::lock_guard<std::mutex> lock(mu_);
    return onlyDf11Df17_;
}
bool BeastBox::TimeTag() const
{
    std::lock_guard<std::mutex> lock(mu_);
    return tag_;
}
bool BeastBox::NoCrcCheck() const
{
    std::lock_guard<std::mutex> lock(mu_);
    return noCrc_;
}
bool BeastBox::NoDf0Df4Df5() const
{
    std::lock_guard<std::mutex> lock(mu_);
    return noDf0Df4Df5_;
}

void BeastBox::OnBytes(const char* data, qint64 n, double now)
{
    // Every byte is logged, even while deaf. partial_ keeps an unfinished packet across calls.
    received_.append(data, n);
    partial_.append(data, n);
    // Packets: $1A "1" letter.  Anything else is skipped.
    qsizetype i = 0;
    while (i < partial_.size()) {
        if (partial_[i] != 0x1A) {
            ++i;
            continue;
        }
        // A trailing $1A, or $1A '1' without its letter, stays in partial_ until more bytes
        // arrive.
        if (i + 1 >= partial_.size())
            break;
        // Only the $1A is skipped, so the next byte is checked again: in $1A $1A '1' 'C' the
        // second $1A starts the packet.
        if (partial_[i + 1] != '1') {
            ++i;
            continue;
        }
        if (i + 2 >= partial_.size())
            break;
        const char letter = partial_[i + 2];
        i += 3;
        letters_ += letter;
        // While deaf, the letter is consumed and logged but changes nothing and marks no new
        // stream.
        if (deaf_)
            continue;
        switch (letter) {
        case 'C': binary_ = true; break;
        case 'c': binary_ = false; break;
        case 'D': onlyDf11Df17_ = true; break;
        case 'd': onlyDf11Df17_ = false; break;
        case 'E': tag_ = true; break;
        case 'e': tag_ = false; break;
        case 'F': noCrc_ = true; break;
        case 'f': noCrc_ = false; break;
        case 'G': noDf0Df4Df5_ = true; break;
        case 'g': noDf0Df4Df5_ = false; break;
        default: break;   // other letters are taken and change nothing here
        }
        // Unknown letters mark a stream change too.
        MarkStreamChange(now);
    }
    // From i on is the start of an unfinished packet, or nothing.
    partial_.remove(0, i);
}

StreamFormat BeastBox::Format() const
{
    // Binary outranks the time tag: after C and E the stream is binary, while E alone gives tagged
    // text.
    if (binary_)
        return StreamFormat::Binary;
    return tag_ ? StreamFormat::Tagged : StreamFormat::Text;
}

bool BeastBox::Passes(const TrafficFrame& f, bool crcOk) const
{
    // Damaged frames pass only with F. D then keeps only DF 11 and 17, and G drops DF 0, 4 and 5.
    if (!crcOk && !noCrc_)
        return false;
    const int df = DfOf(f.Data);
    if (onlyDf11Df17_ && df != 11 && df != 17)
        return false;
    if (noDf0Df4Df5_ && (df == 0 || df == 4 || df == 5))
        return false;
    return true;
}

}  // namespace korvantis::sim
