#pragma once
// The splash window shown while the program starts: borderless, centred,
// one picture filling its 478 x 293 client area.
#include <QWidget>

#include "shell/layer.h"

namespace korvantis::shell {

class SplashWindow : public QWidget {
public:
    explicit SplashWindow(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    void CenterOnScreen();
};

}  // namespace korvantis::shell
