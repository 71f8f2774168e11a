/*
 * A fixed-size frameless splash window, centred on the primary screen, that paints range rings,
 * cross lines and the program name.
 */
#include "shell/splash_window.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

namespace korvantis::shell {

SplashWindow::SplashWindow(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    // The size is fixed before centring because CenterOnScreen reads width() and height().
    setFixedSize(478, 293);
    CenterOnScreen();
}

void SplashWindow::CenterOnScreen()
{
    if (const QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect r = s->geometry();
        move((r.width() - width()) / 2, (r.height() - height()) / 2);
    }
}

void SplashWindow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(16, 32, 64));
    // Range rings around the receiver and the program's name.
    p.setPen(QColor(60, 140, 90));
    const QPoint c(width() / 2, height() / 2);
    // This draws five rings with radii 40 to 200 in steps of 40. The cross lines reach 230 to each
    // side and 140 up and down from the centre.
    for (int r = 40; r < 240; r += 40)
        p.drawEllipse(c, r, r);
    p.drawLine(c.x() - 230, c.y(), c.x() + 230, c.y());
    p.drawLine(c.x(), c.y() - 140, c.x(), c.y() + 140);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setPointSize(28);
    f.setBold(true);
    p.setFont(f);
    p.drawText(rect(), Qt::AlignCenter, QStringLiteral("Korvantis"));
}

}  // namespace korvantis::shell
