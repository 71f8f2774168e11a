#include "display/ui/map_feature.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QResizeEvent>
#include <QSlider>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include "display/dead_reckoning.h"
#include "display/zoom.h"
#include "intake/aircraft_table.h"
#include "intake/receiver.h"

// ---- map image -----------------------------------------------------------

MapImage::MapImage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Image1"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void MapImage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (picture_.isNull()) {
        p.fillRect(rect(), Qt::white);
        return;
    }
    if (picture_.size() == size())
        p.drawImage(0, 0, picture_);
    else
        p.drawImage(rect(), picture_);
}

void MapImage::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    emit Resized(width(), height());
}

// ---- feature ---------------------------------------------------------------

MapFeature::MapFeature(ViewState& view, AircraftTable& planes, ReceiverLocation& receiver, Decoder& decoder)
    : view_(view), decoder_(decoder),
      display_(std::make_unique<SituationDisplay>(
          view, planes, receiver, PaintCounters{decoder.PaintTicks, decoder.HighlightCount, decoder.HighlightPlane},
          *this))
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
    zoomBar_->setToolTip(QStringLiteral("Zoom"));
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
    column->addLayout(row);

    connect(zoomBar_, &QSlider::valueChanged, this, [this](int pos) {
        frame_->RunGuarded([&] { ZoomChanged(pos); });
    });
    connect(image_, &MapImage::Resized, this, [this](int w, int h) {
        frame_->RunGuarded([&] { MapResized(w, h); });
    });
    BuildMenus(frame);
}

void MapFeature::AddSteps(ProgramSteps& steps)
{
    steps.OnStart(StartStep::MapBitmaps, [this] {
        display_->MakeBitmaps(std::max(1, image_->width()), std::max(1, image_->height()));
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

void MapFeature::MapResized(int width, int height)
{
    if (!bitmapsMade_ || width <= 0 || height <= 0) return;
    if (display_->Bitmaps.Map.size() == QSize(width, height)) return;
    display_->MakeBitmaps(width, height);
    spanLabel_->setText(EastWestText(display_->Bitmaps.Map.width(), view_.Zoom));
    Repaint(true, true);
}

void MapFeature::Repaint(bool reproject, bool redraw)
{
    if (!bitmapsMade_) return;
    display_->Repaint(reproject, redraw);
}

void MapFeature::RepaintMap(bool reproject, bool redraw)
{
    decoder_.PaintTicks = 0;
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
    Repaint(reproject, redraw);
}

void MapFeature::ShowMap(const QImage& map)
{
    if (!image_) return;
    image_->SetPicture(map);
    if (image_->isVisible()) image_->repaint();
}

void MapFeature::ShowCenterText(const QString& text)
{
    if (frame_) frame_->StatusPanel(0)->setText(text);
}

void MapFeature::AddInfoLine(const QString& line)
{
    if (frame_) frame_->AddInfoLine(line);
}

void MapFeature::LogError(const QString& text)
{
    if (frame_) frame_->LogError(text);
}

// ---- menu items ------------------------------------------------------------

namespace {

QAction* Toggle(QMenu* menu, const char* name, const char* caption, bool& flag)
{
    QAction* a = menu->addAction(QString::fromLatin1(caption));
    a->setObjectName(QString::fromLatin1(name));
    a->setCheckable(true);
    a->setChecked(flag);
    return a;
}

} // namespace

void MapFeature::BuildMenus(MainFrame& frame)
{
    MapLayers& l = display_->Layers;
    auto hook = [this](QAction* a, bool& flag, bool reproject, bool redraw) {
        connect(a, &QAction::toggled, this, [this, &flag, reproject, redraw](bool on) {
            frame_->RunGuarded([&] {
                flag = on;
                Repaint(reproject, redraw);
            });
        });
    };

    QMenu* view = frame.Menu("View1", "View");
    view->setToolTip(QStringLiteral("modify the graphic display"));
    struct ViewItem {
        const char* name;
        const char* caption;
        bool* flag;
        const char* shortcut;
        bool reproject;
    };
    const ViewItem items[] = {
        {"Aircraft1", "Aircraft", &l.Aircraft, "Ctrl+A", true},
        {"Grid1", "Lat/Long.-Grid", &l.Grid, "Ctrl+L", true},
        {"Crosshair1", "Crosshair", &l.Crosshair, "Ctrl+X", true},
        {"States1", "States", &l.States, "Ctrl+S", true},
        {"Statenames1", "State Names", &l.StateNames, "Ctrl+N", true},
        {"Towns1", "Towns", &l.Towns, "Ctrl+T", true},
        {"Detailedmaps1", "Detailed maps only", &l.DetailedMapsOnly, "Ctrl+D", true},
        {"Airports1", "Airports", &l.Airports, "Ctrl+P", true},
        {"AirportILS1", "Airport ILS", &l.AirportIls, "Ctrl+I", true},
        {"AirportAltitude1", "Airport Altitude", &l.AirportAltitude, "Ctrl+H", false},
        {"RangeCircles1", "Range Rings", &l.RangeRings, "Ctrl+R", false},
        {"Receiver1", "Receiver", &l.Receiver, nullptr, false},
        {"maximumrange1", "maximum Range", &l.MaximumRange, nullptr, true},
        {"GroundRADAR1", "Ground RADAR", &l.GroundRadar, nullptr, true},
        {"ATSRoutes1", "ATS-Routes", &l.AtsRoutes, nullptr, true},
        {"GPXOverlay1", "GPX-Overlay", &l.Gpx, nullptr, true},
    };
    QAction* rangeRings = nullptr;
    for (const ViewItem& it : items) {
        QAction* a = Toggle(view, it.name, it.caption, *it.flag);
        if (it.shortcut) a->setShortcut(QKeySequence(QString::fromLatin1(it.shortcut)));
        hook(a, *it.flag, it.reproject, true);
        if (it.flag == &l.RangeRings) rangeRings = a;
        if (it.flag == &l.GroundRadar)
            connect(a, &QAction::toggled, this, [this](bool on) { decoder_.GroundRadarView = on; });
    }
    // The two background pictures: checked only while their picture is
    // present, and at most one of them.
    QAction* tiles = Toggle(view, "OSMbackground1", "Background picture", l.TilePicture);
    tiles->setShortcut(QKeySequence(QStringLiteral("Ctrl+O")));
    QAction* terrain = Toggle(view, "SRTMBackground1", "SRTM-Background", l.TerrainPicture);
    terrain->setShortcut(QKeySequence(QStringLiteral("Ctrl+M")));
    auto picture = [this, &l](QAction* self, QAction* other, bool& flag) {
        connect(self, &QAction::triggered, this, [this, self, other, &flag, &l](bool on) {
            frame_->RunGuarded([&] {
                const bool isTiles = &flag == &l.TilePicture;
                const bool have = isTiles ? display_->Bitmaps.TilesPresent : display_->Bitmaps.TerrainPresent;
                flag = have && on;
                QSignalBlocker b1(self), b2(other);
                self->setChecked(flag);
                if (flag) {
                    other->setChecked(false);
                    (isTiles ? l.TerrainPicture : l.TilePicture) = false;
                }
                Repaint(false, true);
            });
        });
    };
    picture(tiles, terrain, l.TilePicture);
    picture(terrain, tiles, l.TerrainPicture);

    QMenu* config = frame.Menu("Config1", "Config");
    auto radio = [this](QMenu* menu, const char* name, const char* caption, bool checked, QActionGroup* group,
                        std::function<void()> apply, bool reproject) {
        QAction* a = menu->addAction(QString::fromLatin1(caption));
        a->setObjectName(QString::fromLatin1(name));
        a->setCheckable(true);
        a->setChecked(checked);
        group->addAction(a);
        connect(a, &QAction::triggered, this, [this, apply, reproject] {
            frame_->RunGuarded([&] {
                apply();
                Repaint(reproject, true);
            });
        });
        return a;
    };

    QMenu* rings = config->addMenu(QStringLiteral("Range Rings"));
    rings->setObjectName(QStringLiteral("RangeRings2"));
    rings->setToolTip(QStringLiteral("range ring increment"));
    auto* ringGroup = new QActionGroup(rings);
    auto ring = [this, &l, rangeRings](RingChoice c) {
        return [this, &l, rangeRings, c] {
            l.Rings = c;
            QSignalBlocker b(rangeRings);
            rangeRings->setChecked(true);
            l.RangeRings = true;
        };
    };
    radio(rings, "N50NM1", "50 NM", l.Rings == RingChoice::Nm50, ringGroup, ring(RingChoice::Nm50), false);
    radio(rings, "N50km1", "50 km", l.Rings == RingChoice::Km50, ringGroup, ring(RingChoice::Km50), false);
    radio(rings, "N5005ftaltitude1", "5000 ft altitude", l.Rings == RingChoice::Altitude5000ft, ringGroup,
          ring(RingChoice::Altitude5000ft), false);

    QMenu* range = config->addMenu(QStringLiteral("Maximum Range"));
    range->setObjectName(QStringLiteral("MaximumRange1"));
    auto* rangeGroup = new QActionGroup(range);
    auto diagram = [&l](RangeDiagramChoice c) { return [&l, c] { l.RangeDiagram = c; }; };
    const struct {
        const char* name;
        const char* caption;
        RangeDiagramChoice choice;
    } diagrams[] = {
        {"showMaximumonly1", "show Maximum only", RangeDiagramChoice::MaximumOnly},
        {"showbyaltitude1", "show all altitudes", RangeDiagramChoice::AllAltitudes},
        {"N10000ft1", "< 10000 ft", RangeDiagramChoice::Band0},
        {"N10000200001", "10000 ft...20000 ft", RangeDiagramChoice::Band1},
        {"N20000ft30000ft1", "20000 ft ... 30000 ft", RangeDiagramChoice::Band2},
        {"N30000ft1", "> 30000 ft", RangeDiagramChoice::Band3},
    };
    for (const auto& d : diagrams)
        radio(range, d.name, d.caption, l.RangeDiagram == d.choice, rangeGroup, diagram(d.choice), true);
    range->addSeparator();
    hook(Toggle(range, "showMinimumonly1", "show Minimum ", l.ShowMinimumRange), l.ShowMinimumRange, true, true);

    QMenu* ports = config->addMenu(QStringLiteral("Airport Names"));
    ports->setObjectName(QStringLiteral("AirportNames1"));
    ports->setToolTip(QStringLiteral("select the type of label used for airports"));
    auto* portGroup = new QActionGroup(ports);
    auto port = [&l](AirportLabel c) { return [&l, c] { l.AirportNames = c; }; };
    radio(ports, "normal2", "normal", l.AirportNames == AirportLabel::Normal, portGroup, port(AirportLabel::Normal), false);
    radio(ports, "ICAO2", "ICAO", l.AirportNames == AirportLabel::Icao, portGroup, port(AirportLabel::Icao), false);
    radio(ports, "IATA2", "IATA", l.AirportNames == AirportLabel::Iata, portGroup, port(AirportLabel::Iata), false);
    radio(ports, "none2", "none", l.AirportNames == AirportLabel::None, portGroup, port(AirportLabel::None), false);

    QMenu* drop = config->addMenu(QStringLiteral("drop Aircraft"));
    drop->setObjectName(QStringLiteral("dropAircraft1"));
    drop->setToolTip(QStringLiteral("time from the last received data until the aircraft data will be erased"));
    hook(Toggle(drop, "hideitafter20sec1", "hide it after 20 sec", l.HideStale), l.HideStale, false, false);

    QMenu* track = config->addMenu(QStringLiteral("Aircraft track"));
    track->setObjectName(QStringLiteral("Aircrafttrack1"));
    QMenu* symbol = track->addMenu(QStringLiteral("Symbol"));
    symbol->setObjectName(QStringLiteral("Symbol1"));
    auto* symbolGroup = new QActionGroup(symbol);
    auto sym = [&l](SymbolChoice c) { return [&l, c] { l.Symbol = c; }; };
    radio(symbol, "circle1", "circle", l.Symbol == SymbolChoice::Circle, symbolGroup, sym(SymbolChoice::Circle), false);
    radio(symbol, "rectangle1", "rectangle", l.Symbol == SymbolChoice::Rectangle, symbolGroup,
          sym(SymbolChoice::Rectangle), false);
    radio(symbol, "aircraft2", "aircraft", l.Symbol == SymbolChoice::Aircraft, symbolGroup,
          sym(SymbolChoice::Aircraft), false);
    QMenu* label = track->addMenu(QStringLiteral("Label"));
    label->setObjectName(QStringLiteral("TrackLabel1"));
    auto* labelGroup = new QActionGroup(label);
    auto lab = [&l](LabelChoice c) { return [&l, c] { l.Label = c; }; };
    radio(label, "N2lines1", "2 lines", l.Label == LabelChoice::Two, labelGroup, lab(LabelChoice::Two), false);
    radio(label, "N3lines1", "3 lines", l.Label == LabelChoice::Three, labelGroup, lab(LabelChoice::Three), false);
    radio(label, "N4lines1", "4 lines", l.Label == LabelChoice::Four, labelGroup, lab(LabelChoice::Four), false);
    radio(label, "N0Lines", "non", l.Label == LabelChoice::None, labelGroup, lab(LabelChoice::None), false);
    label->addSeparator();
    hook(Toggle(label, "randomcolor1", "random color", l.RandomColour), l.RandomColour, false, false);
    QMenu* trans = track->addMenu(QStringLiteral("Transition Altitude / FL"));
    trans->setObjectName(QStringLiteral("TransitionAltitude1"));
    trans->setToolTip(QStringLiteral("below this value: in feet / above this value in flight levels"));
    auto* transGroup = new QActionGroup(trans);
    const struct {
        const char* name;
        const char* caption;
        int feet;
    } levels[] = {{"N5000ft1", "5000 ft", 5000}, {"N6000ft1", "6000 ft", 6000}, {"N7000ft1", "7000 ft", 7000},
                  {"N8000ft1", "8000 ft", 8000}};
    for (const auto& t : levels) {
        const int feet = t.feet;
        radio(trans, t.name, t.caption, l.TransAlt == feet, transGroup, [&l, feet] { l.TransAlt = feet; }, false);
    }
    hook(Toggle(track, "showpredictedposition1", "show predicted position", l.ShowPredicted), l.ShowPredicted, false,
         false);
    hook(Toggle(track, "colorbyaltitude1", "color by altitude", l.ColourByAltitude), l.ColourByAltitude, false, false);

    QMenu* overlay = config->addMenu(QStringLiteral("Text overlay"));
    overlay->setObjectName(QStringLiteral("Textoverlay2"));
    hook(Toggle(overlay, "backgroundnottransparent1", "background not transparent", l.OpaqueTextOverlay),
         l.OpaqueTextOverlay, false, false);
}
