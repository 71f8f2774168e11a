#pragma once
// The decoder status plots: a ring of the last 256 status samples drawn as
// five small images (comparator voltages, header errors, data errors, sent
// and lost frames, received frames).  Headless; the status window shows the
// images and texts kept here.
#include <QImage>
#include <QString>
#include <cstdint>

#include "intake/heartbeat_sample.h"
#include "links/layer.h"

namespace korvantis::links {

constexpr int kHeartBeatRingSize = 256;
constexpr int kHeartBeatPlotWidth = 512;    // two columns per sample
constexpr int kHeartBeatVoltageHeight = 200;      // voltage plot
constexpr int kHeartBeatPlotHeight = 100;   // the four count plots

// Row of a raw comparator reading in the voltage plot: 1 for 1024 and more,
// else 3 raw steps a row with 614 (0.6 V) on row 200, just below the image;
// lower readings lie further below and are not seen.
int VoltToY(int v);

// The scale above a plot maximum: the next step of 10, 100, 1000 or 10000
// above m (10 gives 20, 99 gives 100, 60000 gives 70000).
uint32_t NiceScale(uint32_t m);

// Row of value v in a 100-row count plot whose top stands for m.
int HeartScaleY(int v, uint32_t m);

class HeartBeatPlot {
public:
    HeartBeatPlot();

    // Stores a sample at the next index and advances it.
    void AddHeartBeat(const HeartBeatSample& sample);
    // Redraws all five plots and the texts from the ring.
    void DrawHeartBeatChart();
    // All samples to 0, the next index to 0, then draws.
    void EraseHeartData();

    // The ring, oldest sample at NextIndex once it has wrapped.
    HeartBeatSample Ring[kHeartBeatRingSize] = {};
    int NextIndex = 0;
    // Sample k of the plot order, 0 the oldest and 255 the newest.
    const HeartBeatSample& Sample(int k) const { return Ring[(NextIndex + k) % kHeartBeatRingSize]; }

    // Plot scales, as the last drawing chose them.
    uint32_t HeaderMax = 0, DataMax = 0, FramesMax = 0, SentMax = 0;

    QImage VoltageImage, HeaderErrorImage, DataErrorImage, SentLostImage, FramesImage;
    QString HeaderScaleLabel, DataScaleLabel, FramesScaleLabel;
    QString HeaderErrorsLabel, DataErrorsLabel, FramesLabel, SentLabel, LostLabel;

private:
    // The voltage plot's pen: the reference line takes the colour the
    // signal line ended with in the previous drawing.
    uint32_t voltagePen_ = 0;
};

}  // namespace korvantis::links
