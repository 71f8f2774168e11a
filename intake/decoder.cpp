#include "intake/decoder.h"

Decoder::Decoder(Intake& intake, AircraftTable& planes) : In(intake), Planes(planes) {}

void Decoder::Decode()
{
    while (In.FrameRingRead != In.FrameRingWrite) {
        In.FrameRingRead = (In.FrameRingRead + 1) % kFrameRingSize;
    }
}

void Decoder::Airplot()
{
    if (PaintTicks > 13) {
        PaintTicks = 0;
        events().repaintPPI(false, false);
    }
}

bool Decoder::WantText() const { return false; }
void Decoder::AddText(const QString&) {}
void Decoder::LogText(const QString&) {}
void Decoder::SetMessageName(const char*) {}
