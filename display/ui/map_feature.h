#pragma once
// The map: the map image "Image1" in the frame's map area with the zoom
// track bar "TrackBar1" and its labels below it, the status bar's centre
// text.  Owns the situation display; the main loop, the decoder and the
// menus (display/ui/view_menus_feature.h) ask it for a new picture.
#include <QImage>
#include <QObject>
#include <QWidget>
#include <memory>

#include "display/situation_display.h"
#include "intake/decoder.h"
#include "intake/main_loop.h"
#include "platform/info_sink.h"
#include "platform/ui/feature.h"
#include "display/ui/layer.h"

class QAction;
class QLabel;
class QSlider;
namespace korvantis::intake {
class AircraftTable;
struct ReceiverLocation;
}  // namespace korvantis::intake

namespace korvantis::display::ui {

// The map image: shows the last finished map bitmap, stretched to its size
// when the sizes differ.  A size change is passed on.
class MapImage : public QWidget {
    Q_OBJECT
public:
    explicit MapImage(QWidget* parent = nullptr);
    // Takes the finished bitmap as a shared copy: the map's next painting
    // is made in a buffer of its own, not in the one shown.
    void SetPicture(const QImage& picture);
    const QImage& Picture() const { return picture_; }

signals:
    void Resized(int width, int height);

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    QImage picture_;
};

class MapFeature : public QObject, public Feature, public MapHost {
    Q_OBJECT
public:
    // layers: the map's layer switches; countries: who answers the country
    // of an address (the info box's "Nation"); texts: how the map's texts
    // write coordinates and angles.
    // info: the info list, where a layer that fails to paint is told.
    MapFeature(ViewState& view, AircraftTable& planes, ReceiverLocation& receiver, MapLayers& layers,
               const CountryLookup& countries, const TextOptions& texts, InfoSink& info);
    ~MapFeature() override;

    void Build(MainFrame& frame) override;
    void AddSteps(ProgramSteps& steps) override;
    // The main loop's repaint, and the decoder's request after a position.
    MapRepaintService& LoopService() { return loopPart_; }
    DecodeEvents& DecodeListener() { return decodePart_; }

    // Paints the map anew for the window's own handlers (zoom, resize, menu
    // items): painted at once.
    void Repaint(bool reproject, bool redraw);
    // The main loop's and the decoder's requests: painted as soon as the
    // present tick has returned; requests that meet before are painted once.
    // Without reproject or redraw nothing is painted when nothing on the
    // map changed since the last painting.
    void RepaintMap(bool reproject, bool redraw);

    // The zoom track bar moved: the zoom of its position, the labels and a
    // full repaint.
    void ZoomChanged(int position);

    SituationDisplay& Display() { return *display_; }
    MapImage* Image() const { return image_; }
    QSlider* ZoomBar() const { return zoomBar_; }

    // MapHost
    void ShowMap(const QImage& map) override;
    void ShowCenterText(const QString& text) override;
    void LogError(const QString& text) override;
    TDateTime Now() override;

private:
    class LoopPart : public MapRepaintService {
    public:
        explicit LoopPart(MapFeature& f) : f_(f) {}
        void RepaintMap(bool reproject, bool redraw) override { f_.RepaintMap(reproject, redraw); }

    private:
        MapFeature& f_;
    };
    class DecodePart : public DecodeEvents {
    public:
        explicit DecodePart(MapFeature& f) : f_(f) {}
        void RepaintMap(bool reproject, bool redraw) override { f_.RepaintMap(reproject, redraw); }

    private:
        MapFeature& f_;
    };
    LoopPart loopPart_{*this};
    DecodePart decodePart_{*this};

    void MapResized(int width, int height);
    // The bitmaps' size for a map image of width x height.
    QSize BitmapSize(int width, int height) const;
    void PaintPending();

    ViewState& view_;
    std::unique_ptr<SituationDisplay> display_;
    MainFrame* frame_ = nullptr;
    MapImage* image_ = nullptr;
    QSlider* zoomBar_ = nullptr;
    QLabel* spanLabel_ = nullptr;
    QLabel* zoomLabel_ = nullptr;
    bool bitmapsMade_ = false;
    bool pending_ = false;
    bool pendingReproject_ = false;
    bool pendingRedraw_ = false;
};

}  // namespace korvantis::display::ui
