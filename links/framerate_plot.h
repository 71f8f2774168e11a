#pragma once
// The frame-rate graph: the history of frames per minute, the decoder's
// comparator offset and frames per aircraft over the whole run, drawn into
// an 800 x 200 image, and the read-out of one sample.  Headless; the
// "Framerate" window shows the image and the texts kept here.
#include <QImage>
#include <QString>

#include "intake/main_loop.h"
#include "links/layer.h"

namespace korvantis::links {

constexpr int kFramerateImageWidth = 800;
constexpr int kFramerateImageHeight = 200;

// The value ranges of a history of n samples (n >= 1), rounded outward.
struct FramerateRange {
    int MaxFrames = 0, MinFrames = 0;   // frames per minute
    int MaxOffset = 0, MinOffset = 0;   // comparator offset, mV
    double FrameScale = 0, OffsetScale = 0;    // rows per unit
    int Step = 0;             // frame grid step
    bool Offsets = false;     // some sample has an offset
};
FramerateRange FramerateRangeOf(const FramerateSample* history, int n, int height);
// The frame grid's step for a range of r frames per minute.
int FramerateGridStep(int r);

class FrameratePlot {
public:
    FrameratePlot();

    // A blank image, no horizontal scale, empty read-out.
    void Clear();
    // Draws the graph of samples 0..n-1 and reads out the newest; does
    // nothing (answers false) with fewer than 2 samples.
    bool Draw(const FramerateSample* history, int n);
    // The read-out of sample i.
    void ReadOutSample(const FramerateSample* history, int i);
    // The mouse at column x of the image: reads out the sample there, if
    // there is one.  Answers whether the read-out changed.
    bool MouseMove(int x, const FramerateSample* history, int n);

    QImage Image;
    double Scale = 0;   // pixels per sample; 0 before the first graph
    FramerateRange Range;
    QString SampleTimeLabel, SampleRateLabel, SampleOffsetLabel, SamplePerAircraftLabel;
};

}  // namespace korvantis::links
