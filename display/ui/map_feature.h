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

// The map image: shows the last finished map bitmap, made at the device's
// pixels (PixelRatio of them a pixel of the image), stretched to its size
// when the sizes differ otherwise; a paint event copies the part of it
// that is exposed.  A size change is passed on; before it is shown, painted
// (a grab too) or its picture is looked at, the map may paint what waits.
class MapImage : public QWidget {
    Q_OBJECT
public:
    explicit MapImage(QWidget* parent = nullptr);
    // Takes the finished bitmap as a shared copy: the map's next painting
    // is made in a buffer of its own, not in the one shown.
    void SetPicture(const QImage& picture);
    // The picture shown, a painting that waited made first.
    const QImage& Picture();
    // Whether a paint event is under way (it shows the picture it finds).
    bool InPaintEvent() const { return inPaintEvent_; }
    // Device pixels a pixel of the image: the screen's, unless set (a test
    // sets another than the screen has); a new ratio counts as a resize.
    qreal PixelRatio() const { return pixelRatio_ > 0 ? pixelRatio_ : devicePixelRatioF(); }
    void SetPixelRatio(qreal ratio);

signals:
    void Resized(int width, int height);
    // The picture is about to be shown or looked at.
    void PictureWanted();

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    QImage picture_;
    qreal pixelRatio_ = 0;
    bool inPaintEvent_ = false;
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
    MapEvents& DecodeListener() { return decodePart_; }

    // Paints the map anew for the window's own handlers (zoom, resize, menu
    // items): painted at once while the map can be seen.  A map that
    // cannot be seen (its window hidden or minimised, or not exposed) is
    // re-projected at once and painted once it is seen again.
    void Repaint(bool reproject, bool redraw);
    // The main loop's and the decoder's requests: painted as soon as the
    // present tick has returned; requests that meet before are painted once,
    // and shown by one paint event that Qt gathers with the window's other
    // updates.  Without reproject or redraw nothing is painted when nothing
    // on the map changed since the last painting.  Nothing is painted while
    // the map cannot be seen.
    void RepaintMap(bool reproject, bool redraw);
    // Whether the map can be seen: its image shown, its window neither
    // minimised nor unexposed.
    bool Exposed() const;

    // The zoom track bar moved: the zoom of its position, the labels and a
    // full repaint.
    void ZoomChanged(int position);

    SituationDisplay& Display() { return *display_; }
    MapImage* Image() const { return image_; }
    // A point of the map image in the map bitmap's pixels.
    QPoint BitmapPoint(QPointF imagePoint) const;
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
    class DecodePart : public MapEvents {
    public:
        explicit DecodePart(MapFeature& f) : f_(f) {}
        void RepaintMap(bool reproject, bool redraw) override { f_.RepaintMap(reproject, redraw); }

    private:
        MapFeature& f_;
    };
    LoopPart loopPart_{*this};
    DecodePart decodePart_{*this};

    void MapResized(int width, int height);
    // The bitmaps' size for a map image of width x height: its size at the
    // device's pixels.
    QSize BitmapSize(int width, int height) const;
    void PaintPending();
    // The painting that waited for the map to be seen, if any.
    void PaintWaiting();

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
    // A painting waits for the map to be seen: a full one (the window's
    // handlers), or one only when something changed (the loop's).
    bool waitingPaint_ = false;
    bool waitingChange_ = false;
    // A painting is being made for a picture wanted: no update of its own.
    bool painting_ = false;
};

}  // namespace korvantis::display::ui
