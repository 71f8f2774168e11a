#pragma once
// The GPS receiver as a feature of the main window: the items "use GPS",
// "select GPS-COM-port" and "show GPS-Data" in the Navigation menu, the
// poll timer, the port's settings keys, and the map following the fix.
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

#include "links/gps_receiver.h"
#include "platform/info_sink.h"
#include "platform/ui/feature.h"

class QAction;
class QTimer;
#include "links/ui/gps_window.h"
#include "links/ui/layer.h"

namespace korvantis::links::ui {

class GpsFeature : public QObject, public Feature, public GpsReceiver::Host {
    Q_OBJECT
public:
    // moveMap centres the map on a position in degrees (it does nothing for
    // a position at the centre); texts: how the data window writes the
    // position; info: where a receiver that went away is told.
    using MoveMap = std::function<void(double lat, double lon)>;
    GpsFeature(const TextOptions& texts, InfoSink& info, MoveMap moveMap, std::unique_ptr<SerialPort> port = nullptr);
    ~GpsFeature() override;

    void Build(MainFrame& frame) override;
    void AddSettings(InitFile& settings) override;
    void AddSteps(ProgramSteps& steps) override;

    // "use GPS": toggles its check mark; polling runs exactly while it is on.
    void ToggleUseGps();
    void SelectPort();          // "select GPS-COM-port"
    GpsWindow* ShowData();      // "show GPS-Data": a new window each time

    GpsReceiver& Receiver() { return *receiver_; }
    QTimer* PollTimer() const { return pollTimer_; }
    QAction* UseGpsItem() const { return useItem_; }
    GpsWindow* NewestWindow() const { return newest_; }
    // The index of the port's bit rate in the settings file's list.
    int BaudRateIndex() const { return baudIndex_; }

    // GpsReceiver::Host
    void OpenFailed() override;
    void PortLost(const QString& reason) override;
    void MoveTo(double lat, double lon) override;

private:
    void ApplyBaudIndex(int index);

    const TextOptions& texts_;
    InfoSink& info_;
    MoveMap moveMap_;
    std::unique_ptr<SerialPort> port_;
    std::unique_ptr<GpsReceiver> receiver_;
    MainFrame* frame_ = nullptr;
    QTimer* pollTimer_ = nullptr;
    QAction* useItem_ = nullptr;
    QAction* selectItem_ = nullptr;
    QAction* showItem_ = nullptr;
    QPointer<GpsWindow> newest_;
    int baudIndex_ = 6;
};

}  // namespace korvantis::links::ui
