#pragma once
// Per-frame state of the extended squitter decoder (cleared with the rest of
// the frame's work state).
struct EsWork {
    double Rc = 0;            // containment radius, metres; 0 none
    void Clear() { Rc = 0; }
};
