#pragma once
// The About window: what the program is for, whose data and components it
// uses, and a button to the maker's home page.
#include <QString>
#include <QWidget>

#include "links/ui/layer.h"

class QPlainTextEdit;
class QPushButton;

namespace korvantis::links::ui {

class AboutWindow : public QWidget {
    Q_OBJECT
public:
    // homepage: the address the button shows and opens.
    AboutWindow(const QString& homepage, QWidget* parent = nullptr);

    // The fixed text, line by line.
    static QStringList AboutLines(const QString& homepage);

signals:
    // The home page's button.
    void homepageClicked();
};

}  // namespace korvantis::links::ui
