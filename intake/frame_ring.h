#pragma once
// The frames split off the receive buffers and not yet decoded.  The
// splitting stores, the decoder takes; a frame not yet taken is never
// overwritten.
#include <cstring>

#include "intake/frames.h"
#include "intake/layer.h"

namespace korvantis::intake {

class FrameRing {
public:
    FrameRing() { Clear(); }

    // Stores the frame behind the others.  Answers whether the ring has
    // room for another: false once it is full (a frame given to a full
    // ring is not stored).
    bool Store(const RawFrame& frame)
    {
        if (Full())
            return false;
        write_ = Next(write_);
        frames_[write_] = frame;
        return !Full();
    }
    // The oldest frame not yet taken, or nullptr when there is none.  The
    // frame stays valid until the next Store.
    const RawFrame* Take()
    {
        if (read_ == write_)
            return nullptr;
        read_ = Next(read_);
        return &frames_[read_];
    }
    // The frames waiting, and whether there is no room for another
    // (kFrameRingSize - 1 of them).
    int Count() const { return static_cast<int>((write_ - read_ + kFrameRingSize) % kFrameRingSize); }
    bool Full() const { return Next(write_) == read_; }
    // The frame the i-th Take would give (0 the next), for tests and
    // listings.
    const RawFrame& Peek(int i) const { return frames_[(read_ + 1 + static_cast<unsigned>(i)) % kFrameRingSize]; }
    void Clear()
    {
        std::memset(frames_, 0, sizeof frames_);
        write_ = 0;
        read_ = 0;
    }

private:
    // (Unsigned: the indices are never negative, and the remainder is then
    // a mask.)
    static unsigned Next(unsigned i) { return (i + 1) % kFrameRingSize; }
    RawFrame frames_[kFrameRingSize];
    unsigned write_ = 0;
    unsigned read_ = 0;
};

}  // namespace korvantis::intake
