#include "display/ui/map_feature.h"

#include <QHBoxLayout>
#include <QMainWindow>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QSlider>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <cmath>

#include "display/dead_reckoning.h"
#include "display/zoom.h"
#include "intake/aircraft_table.h"
#include "intake/receiver.h"
#include "platform/tdatetime.h"
#include "platform/ui/screen_room.h"

namespace korvantis::display::ui {

// ---- map image -----------------------------------------------------------

MapImage::MapImage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Image1"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void MapImage::SetPicture(const QImage& picture)
{
    // A shared copy: the map paints its next bitmap into another buffer
    // while this one is shown (and a bitmap written to while shared is
    // copied first, so what is shown stays as it was handed over).
    picture_ = picture;
}

const QImage& MapImage::Picture()
{
    emit PictureWanted();
    return picture_;
}

void MapImage::SetPixelRatio(qreal ratio)
{
    pixelRatio_ = ratio;
    emit Resized(width(), height());
}

void MapImage::paintEvent(QPaintEvent* e)
{
    inPaintEvent_ = true;
    emit PictureWanted();
    inPaintEvent_ = false;
    QPainter p(this);
    const QRect exposed = e->rect();
    if (picture_.isNull()) {
        p.fillRect(exposed, Qt::white);
        return;
    }
    if (picture_.size() == size()) {
        p.drawImage(exposed.topLeft(), picture_, exposed);
        return;
    }
    // The same part of a picture of another size (the device's pixels).
    const double kx = double(picture_.width()) / std::max(1, width());
    const double ky = double(picture_.height()) / std::max(1, height());
    p.drawImage(QRectF(exposed), picture_,
                QRectF(exposed.x() * kx, exposed.y() * ky, exposed.width() * kx, exposed.height() * ky));
}

void MapImage::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    emit PictureWanted();
}

void MapImage::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    emit Resized(width(), height());
}

// ---- feature ---------------------------------------------------------------

MapFeature::MapFeature(ViewState& view, AircraftTable& planes, ReceiverLocation& receiver, MapLayers& layers,
                       const CountryLookup& countries, const TextOptions& texts, InfoSink& info)
    : view_(view),
      display_(std::make_unique<SituationDisplay>(view, planes, receiver, layers, countries, texts, *this, info))
{
}

MapFeature::~MapFeature() = default;

void MapFeature::Build(MainFrame& frame)
{
    frame_ = &frame;
    QWidget* area = frame.MapArea();
    // The area is the map's place; the map image inside it carries the name.
    area->setObjectName(QStringLiteral("MapArea"));
    auto* column = new QVBoxLayout(area);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    image_ = new MapImage(area);
    column->addWidget(image_, 1);

    auto* row = new QHBoxLayout;
    zoomBar_ = new QSlider(Qt::Horizontal, area);
    zoomBar_->setObjectName(QStringLiteral("TrackBar1"));
    zoomBar_->setRange(kZoomPositionMin, kZoomPositionMax);
    zoomBar_->setValue(kZoomPositionAtStart);
    zoomBar_->setToolTip(QStringLiteral("zoom scale"));
    spanLabel_ = new QLabel(area);
    spanLabel_->setObjectName(QStringLiteral("Label2"));
    spanLabel_->setToolTip(QStringLiteral("East-West span of display"));
    spanLabel_->setMinimumWidth(90);
    zoomLabel_ = new QLabel(QStringLiteral("ZOOM"), area);
    zoomLabel_->setObjectName(QStringLiteral("Label4"));
    zoomLabel_->setMinimumWidth(80);
    row->addWidget(zoomBar_, 1);
    row->addWidget(spanLabel_);
    row->addWidget(zoomLabel_);
    // The track bar and its label stay hidden: the zoom buttons and the
    // right drag set the zoom, and both still follow it.
    zoomBar_->hide();
    zoomLabel_->hide();
    column->addLayout(row);

    connect(zoomBar_, &QSlider::valueChanged, this, [this](int pos) {
        frame_->RunGuarded([&] { ZoomChanged(pos); });
    });
    connect(image_, &MapImage::Resized, this, [this](int w, int h) {
        frame_->RunGuarded([&] { MapResized(w, h); });
    });
    connect(image_, &MapImage::PictureWanted, this, [this] { frame_->RunGuarded([this] { PaintWaiting(); }); });
}

void MapFeature::AddSteps(ProgramSteps& steps)
{
    steps.OnStart(StartStep::MapBitmaps, [this] {
        const QSize size = BitmapSize(image_->width(), image_->height());
        display_->MakeBitmaps(size.width(), size.height(), image_->PixelRatio());
        bitmapsMade_ = true;
    });
    steps.OnStart(StartStep::ReceiverPosition, [this] {
        NewReceiverPosition(display_->Receiver, display_->Ranges, view_.CenterLat, view_.CenterLon);
    });
    steps.OnStart(StartStep::ViewCache, [this] {
        // Setting the track bar runs the zoom and the first full painting,
        // also when it stands at the start position already.
        QSignalBlocker block(zoomBar_);
        zoomBar_->setValue(kZoomPositionAtStart);
        ZoomChanged(kZoomPositionAtStart);
    });
}

void MapFeature::ZoomChanged(int position)
{
    view_.Zoom = ZoomForPosition(position, view_.ScaleFactor);
    spanLabel_->setText(EastWestText(display_->Bitmaps.Map.width(), view_.Zoom));
    zoomLabel_->setText(ZoomText(view_.Zoom));
    Repaint(true, true);
}

QSize MapFeature::BitmapSize(int width, int height) const
{
    // The map image is never larger than the window, and the window never
    // larger than the screens (or its own smallest size): the bitmaps are
    // bounded the same way, whatever size the image was given.
    const QSize floor = frame_ ? frame_->Window().minimumSize() : QSize();
    const QSize bounded = BoundToScreens(QSize(std::max(1, width), std::max(1, height)), floor);
    const qreal ratio = std::max<qreal>(1.0, image_ ? image_->PixelRatio() : 1.0);
    return QSize(std::max(1, qRound(bounded.width() * ratio)), std::max(1, qRound(bounded.height() * ratio)));
}

QPoint MapFeature::BitmapPoint(QPointF imagePoint) const
{
    const QImage& map = display_->Bitmaps.Map;
    if (!image_ || map.isNull() || image_->width() <= 0 || image_->height() <= 0) return imagePoint.toPoint();
    return QPoint(static_cast<int>(std::floor(imagePoint.x() * map.width() / image_->width())),
                  static_cast<int>(std::floor(imagePoint.y() * map.height() / image_->height())));
}

void MapFeature::MapResized(int width, int height)
{
    if (!bitmapsMade_ || width <= 0 || height <= 0) return;
    const QSize size = BitmapSize(width, height);
    if (display_->Bitmaps.Map.size() == size) return;
    // The background pictures and their records outlive the new size.
    const int scale = view_.ScaleFactor;
    display_->ResizeBitmaps(size.width(), size.height(), image_->PixelRatio());
    // Moved to a screen of another pixel ratio: the zoom of the track bar's
    // position at the new scale.
    if (view_.ScaleFactor != scale) {
        ZoomChanged(zoomBar_->value());
        return;
    }
    spanLabel_->setText(EastWestText(display_->Bitmaps.Map.width(), view_.Zoom));
    Repaint(true, true);
}

bool MapFeature::Exposed() const
{
    if (!image_ || !image_->isVisible()) return false;
    const QWidget* top = image_->window();
    if (top->isMinimized()) return false;
    const QWindow* handle = top->windowHandle();
    return !handle || handle->isExposed();
}

void MapFeature::Repaint(bool reproject, bool redraw)
{
    if (!bitmapsMade_) return;
    if (!Exposed() && !painting_) {
        // Re-projected now (the picking and the centre text follow the view
        // at once); painted when it can be seen.
        display_->Prepare(reproject, redraw);
        waitingPaint_ = true;
        return;
    }
    waitingPaint_ = waitingChange_ = false;
    display_->Repaint(reproject, redraw);
}

void MapFeature::PaintWaiting()
{
    if (!bitmapsMade_ || painting_ || !(waitingPaint_ || waitingChange_)) return;
    const bool full = waitingPaint_;
    waitingPaint_ = waitingChange_ = false;
    painting_ = true;
    const int paintings = display_->Paintings;
    if (full)
        display_->Repaint(false, false);
    else
        display_->RepaintIfChanged();
    painting_ = false;
    // Asked for outside a paint event (a look at the picture, the image
    // shown): the new picture reaches the screen at the next one.
    if (display_->Paintings != paintings && !image_->InPaintEvent() && image_->isVisible()) image_->update();
}

void MapFeature::RepaintMap(bool reproject, bool redraw)
{
    view_.Paint.PaintTicks = 0;
    pendingReproject_ = pendingReproject_ || reproject;
    pendingRedraw_ = pendingRedraw_ || redraw;
    if (pending_) return;
    pending_ = true;
    QTimer::singleShot(0, this, [this] {
        if (frame_)
            frame_->RunGuarded([this] { PaintPending(); });
        else
            PaintPending();
    });
}

void MapFeature::PaintPending()
{
    const bool reproject = pendingReproject_, redraw = pendingRedraw_;
    pending_ = pendingReproject_ = pendingRedraw_ = false;
    // The periodic painting and the one after a position paint only what
    // changed: nothing at all when the map would come out the same, nor
    // while it cannot be seen.
    if (!reproject && !redraw) {
        if (!bitmapsMade_) return;
        if (!Exposed()) {
            waitingChange_ = true;
            return;
        }
        waitingChange_ = false;
        if (waitingPaint_)
            PaintWaiting();
        else
            display_->RepaintIfChanged();
        return;
    }
    Repaint(reproject, redraw);
}

void MapFeature::ShowMap(const QImage& map)
{
    if (!image_) return;
    image_->SetPicture(map);
    // Shown at the next paint event, which Qt gathers with the window's
    // other updates; a painting made for a paint event is shown by it.
    if (!painting_ && image_->isVisible()) image_->update();
}

void MapFeature::ShowCenterText(const QString& text)
{
    if (frame_) frame_->StatusPanel(0)->setText(text);
}


void MapFeature::LogError(const QString& text)
{
    if (frame_) frame_->LogError(text);
}

TDateTime MapFeature::Now() { return platform::Now(); }

}  // namespace korvantis::display::ui
