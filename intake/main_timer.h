#pragma once
#include "intake/layer.h"

namespace korvantis::intake {

// The main loop's timer runs while a source delivers: the decoder box
// streams, or the RAW-data client is on.  The decoder link and the network
// links say what they do; this object alone decides, and the window's timer
// follows it.
// The window's timer as the main timer drives it.
class TimerSwitch {
public:
    virtual ~TimerSwitch() = default;
    // Called with the new state after every change.
    virtual void SwitchTimer(bool running) = 0;
};

class MainTimer {
public:
    explicit MainTimer(TimerSwitch& window) : window_(window) {}

    // The decoder box streams (a streaming mode, or the rxControl's start).
    void SetDecoderStreaming(bool on)
    {
        decoder_ = on;
        Apply();
    }
    // The RAW-data client is on.
    void SetRawClientOn(bool on)
    {
        client_ = on;
        Apply();
    }
    // Both sources off: the program closes.
    void Stop()
    {
        decoder_ = client_ = false;
        Apply();
    }
    // The developer's switch: the window's timer on whatever the sources
    // do, until the next change of theirs decides again.
    void SwitchOn() { window_.SwitchTimer(true); }
    bool Running() const { return decoder_ || client_; }
    bool DecoderStreaming() const { return decoder_; }

private:
    void Apply() { window_.SwitchTimer(Running()); }
    TimerSwitch& window_;
    bool decoder_ = false;
    bool client_ = false;
};

}  // namespace korvantis::intake
