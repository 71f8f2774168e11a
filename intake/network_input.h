#pragma once
// Where the bytes from the network wait for the intake: the RAW-data
// client's input.
#include <QByteArray>

#include "intake/layer.h"

namespace korvantis::intake {

class NetworkInput {
public:
    virtual ~NetworkInput() = default;
    // Reads what waits in the socket into Waiting(); called once a tick
    // before the intake takes the bytes.
    virtual void Fetch() = 0;
    // The bytes received and not yet taken; the intake removes from the
    // front what it takes.
    virtual QByteArray& Waiting() = 0;
    // Whether the bytes are the binary (Beast) format, else the text one.
    virtual bool Binary() const = 0;
};

// An input that only holds what is put into it: an intake with no client
// (tests, tools).
class HeldNetworkInput : public NetworkInput {
public:
    void Fetch() override {}
    QByteArray& Waiting() override { return Bytes; }
    bool Binary() const override { return BinaryFormat; }
    QByteArray Bytes;
    bool BinaryFormat = false;
};

}  // namespace korvantis::intake
