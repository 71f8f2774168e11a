// The yardstick of the window benchmarks: an empty Qt window of a given size
// whose whole area is repainted at a given rate (one plain fill), as cheap a
// window as Qt makes.  scripts/bench scale runs it beside the program, at
// the program's own repaint rate, and sets their CPU shares side by side.
//
//   bench_empty_window [--width W] [--height H] [--rate PAINTS_PER_SECOND]
//
// Runs until it is ended; prints nothing.
#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <cstring>
#include <cstdlib>

namespace {

class EmptyWindow : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), (++paints_ & 1) ? Qt::white : Qt::lightGray);
    }

private:
    int paints_ = 0;
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    int width = 1600, height = 1000;
    double rate = 2;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--width"))
            width = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--height"))
            height = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--rate"))
            rate = std::atof(argv[i + 1]);
    }
    EmptyWindow w;
    w.resize(width, height);
    w.show();
    QTimer t;
    t.setTimerType(Qt::PreciseTimer);
    QObject::connect(&t, &QTimer::timeout, &w, [&w] { w.update(); });
    if (rate > 0)
        t.start(static_cast<int>(1000 / rate));
    return app.exec();
}
