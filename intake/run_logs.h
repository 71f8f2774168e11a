#pragma once
// The run logs and the two lists as the intake writes to them.  The base
// class writes nothing; the program's own implementation writes the files
// and collects the decoded-data list's lines.
#include <QByteArray>
#include <QString>

#include "intake/layer.h"

namespace korvantis::intake {

class RunLogs {
public:
    virtual ~RunLogs() = default;
    // "/U": every chunk read from the decoder port.
    virtual bool ReceiveLogOpen() const { return false; }
    virtual void WriteReceiveLog(const QByteArray& /*line*/) {}
    // "/L": one line per frame, built piece by piece.
    virtual bool LogOpen() const { return false; }
    virtual void WriteLog(const QString& /*text*/) {}
    virtual void WriteLogLine(const QString& /*text*/) {}
    // "/E": one time-stamped line per failure.
    virtual void WriteErrorLog(const QString& /*text*/) {}
    // The decoded-data list decodedList.
    virtual void ShowDecoded(const QString& /*text*/) {}
};

}  // namespace korvantis::intake
