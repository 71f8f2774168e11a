#pragma once
// A paced feed of Mode S frames over TCP on loopback, for measuring a
// receiver program from outside: the frames of the traffic generator, made
// once beforehand as text lines ("*<hex>;" CR LF) or binary records, are
// sent at a set rate to one connection, which the feed either accepts (the
// program connects to it, as a RAW-data client does) or makes (the program
// listens for raw input).  Writes do not block the pacing: a receiver that
// cannot keep up slows the feed down through TCP and nothing is dropped.
//
// Optionally reading clients take what the program serves on other ports
// (counting lines and bytes, and noting when the program closes them), and the CPU time a process spends over
// the feed is measured from /proc/<pid>/stat.
#include <QByteArray>
#include <string>
#include <vector>

#include "sim/traffic.h"
#include "sim/layer.h"

namespace korvantis::sim {

struct PacedFeedOptions {
    int ListenPort = -1;      // >= 0: listen on 127.0.0.1 (0 picks one) for one connection
    int ConnectPort = 0;      // > 0: connect to 127.0.0.1 on this port instead
    double Rate = 80000;      // frames per second; 0 as fast as TCP takes them
    long Frames = 800000;
    bool Binary = false;      // binary records instead of text lines
    std::vector<int> ReadPorts;   // a reading client of each of these ports on 127.0.0.1
    int ReadBuffer = 0;       // > 0: the reading clients' socket receive buffer, bytes
    int WatchPid = 0;         // > 0: CPU seconds of this process over the feed
    double ConnectSeconds = 30;   // how long to wait for the connections
    // After the last frame: until the reading clients have had nothing for
    // QuietMs (or QuietMs without one), at most SettleSeconds.
    int QuietMs = 500;
    double SettleSeconds = 10;
    TrafficOptions Traffic;
    // Called once the listening port is known (to tell the program).
    void (*OnListening)(int port) = nullptr;
    // Called when the connections are made, just before the first frame.
    void (*OnStart)() = nullptr;
};

// What one reading client got.
struct PacedFeedReader {
    long Lines = 0;          // LF-ended lines
    long long Bytes = 0;
    double ClosedAt = -1;    // seconds after the first byte the program closed it (-1: never)
};

struct PacedFeedResult {
    bool Ok = false;
    std::string Error;
    long FramesSent = 0;
    long long BytesSent = 0;
    double FeedSeconds = 0;      // first byte to last byte written
    double Seconds = 0;          // first byte to the end of the settling
    double CpuSeconds = -1;      // of WatchPid over the same span (-1: none)
    std::vector<PacedFeedReader> Readers;   // in the order of ReadPorts
};

// The bytes of n frames of the traffic, and the offset after each frame.
QByteArray FeedBytes(TrafficGenerator& traffic, long n, bool binary, std::vector<qsizetype>& frameEnds);

// User plus system CPU seconds a process has used (-1 when it cannot be read).
double ProcessCpuSeconds(int pid);

PacedFeedResult RunPacedFeed(const PacedFeedOptions& options);

}  // namespace korvantis::sim
