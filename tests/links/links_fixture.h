#pragma once
// Shared pieces of the network-link tests: waiting on the event loop with a
// time limit, loopback sink clients, free ports, and the intake, table and
// decoder that the links work on, wired to them as the main window does.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <memory>
#include <ostream>

#include "intake/aircraft_table.h"
#include "intake/decoder.h"
#include "intake/intake.h"
#include "links/network_links.h"
#include "tests/recording_info_sink.h"
#include "tests/test_support.h"
#include "tests/no_lookups.h"

using namespace korvantis::intake;
using namespace korvantis::links;

namespace links_test {

using testsupport::FreePort;
using testsupport::HoldsFor;
using testsupport::WaitFor;

// A client that connects to a loopback port and keeps all it receives.
class Sink {
public:
    explicit Sink(quint16 port)
    {
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] { data += socket.readAll(); });
        socket.connectToHost(QHostAddress::LocalHost, port);
    }
    bool WaitConnected(int ms = 3000)
    {
        return WaitFor([this] { return socket.state() == QAbstractSocket::ConnectedState; }, ms);
    }
    bool WaitBytes(qsizetype n, int ms = 3000)
    {
        return WaitFor([&] { return data.size() >= n; }, ms);
    }
    bool WaitClosed(int ms = 3000)
    {
        return WaitFor([this] { return socket.state() == QAbstractSocket::UnconnectedState; }, ms);
    }
    // The lines received so far, each with its CR LF taken off.
    QList<QByteArray> Lines() const
    {
        QList<QByteArray> out;
        qsizetype from = 0;
        for (;;) {
            const qsizetype i = data.indexOf("\r\n", from);
            if (i < 0)
                break;
            out << data.mid(from, i - from);
            from = i + 2;
        }
        return out;
    }
    QTcpSocket socket;
    QByteArray data;
};

// Intake, table, decoder and links, as the main window owns them; the
// links take the decoder's and the table's lines themselves.
struct Station {
    Station()
        : client(info),
          intake(info, box, client, logs, headerDates, listing),
          planes(256, testsupport::UnknownAirframes(), testsupport::UnknownCountries()),
          decoder(intake, planes, groundRadarShown, testsupport::UnknownCountries(), paint, interrogators, info,
                  testsupport::Unprojected())
    {
        intake.Listing().DecodedListing = false;
        intake.Listing().DecodedListVisible = false;
        links = std::make_unique<NetworkLinks>(client, decoder, planes, texts, info);
        links->ServerSocket.Port = FreePort();
        do
            links->RawServerSocket.Port = FreePort();
        while (links->RawServerSocket.Port == links->ServerSocket.Port);
    }
    ~Station() { links.reset(); }
    // One tick's worth of the network intake and the decoding.
    void ReadAndDecode()
    {
        bool ringFull = intake.ReadNetworkInput();
        links->ClientSocket.ResumeReading();
        decoder.Decode();
        while (ringFull) {
            ringFull = intake.SplitWaiting();
            decoder.Decode();
        }
    }

    // The info list's lines, of the links and the intake alike.
    testsupport::RecordingInfoSink info;
    RunLogs logs;                    // none written
    HeaderDateFormat headerDates;
    ListingState listing;
    RawClient client;                // the intake's network input
    AttachedBox box;
    Intake intake;
    AircraftTable planes;
    bool groundRadarShown = false;   // the map's "Ground RADAR" layer
    PaintCounters paint;             // the map's
    InterrogatorCounts interrogators;
    Decoder decoder;
    TextOptions texts;   // how the decoded-data server writes the track
    std::unique_ptr<NetworkLinks> links;
};

}  // namespace links_test
