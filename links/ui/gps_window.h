#pragma once
// The window "GPS Data": the sky plot of the satellites and the values of
// the GPS record; a new one opens on every click of "show GPS-Data".
#include <QWidget>

#include "intake/text_helpers.h"
#include "links/gps_receiver.h"
#include "links/ui/layer.h"

class QLabel;
class QTimer;
class QGridLayout;

namespace korvantis::links::ui {

class GpsWindow : public QWidget {
    Q_OBJECT
public:
    // texts: how the position is written.
    GpsWindow(const GpsData& data, const TextOptions& texts, QWidget* parent = nullptr);

    // Draws the plot and fills the values.
    void Redraw();
    const QImage& Plot() const { return plot_; }

protected:
    void changeEvent(QEvent* e) override;

private:
    QLabel* AddRow(const QString& caption, const QString& hint, const char* objectName);
    const GpsData& data_;
    const TextOptions& texts_;
    QImage plot_;
    QLabel* plotLabel_ = nullptr;
    QLabel *latitude_, *longitude_, *altitude_, *speed_, *direction_, *fix_, *quality_, *satellites_;
    QLabel *pdop_, *hdop_, *vdop_, *time_, *date_, *valid_;
    QGridLayout* values_ = nullptr;
    int rows_ = 0;
    QTimer* timer_ = nullptr;
};

}  // namespace korvantis::links::ui
