/*
 * Builds the About window, a fixed-size top-level widget whose read-only text box shows AboutLines
 * joined by newlines, with two buttons below it. The home-page button shows the address as its
 * caption and only emits homepageClicked, so opening the address is left to whoever connects to
 * that signal. The close button hides the window instead of destroying it, and WA_DeleteOnClose is
 * off, so one instance can be built once and shown again and again.
 */
#include "links/ui/about_window.h"

#include <QFont>
#include <QPlainTextEdit>
#include <QPushButton>

namespace korvantis::links::ui {

// The homepage address is inserted, indented by two spaces, under "homepage:". Each empty QString
// becomes a blank line once the list is joined with '\n', and the trailing empty entry makes the
// text end in a newline.
QStringList AboutWindow::AboutLines(const QString& homepage)
{
    return {
        QStringLiteral("Tool to list and visualize ADS-B-data."),
        QString(),
        QStringLiteral("homepage:"),
        QStringLiteral("  ") + homepage,
        QString(),
        QStringLiteral("Thanks for support:"),
        QStringLiteral("  the testers of the receiver boxes"),
        QString(),
        QStringLiteral("uses data from:"),
        QStringLiteral("  aircraft data: the download server set as DownloadServerUrl"),
        QStringLiteral("  airports: OurAirports, public domain: https://ourairports.com/data/"),
        QStringLiteral("  runways and navaids: FlightGear base data, GPL-2 or later: https://www.flightgear.org/"),
        QStringLiteral("  map outlines: GSHHG 2.3.7, LGPL-3 or later: https://www.soest.hawaii.edu/pwessel/gshhg/"),
        QStringLiteral("  borders: DCW-GMT 2.1.1, LGPL-3 or later: https://www.soest.hawaii.edu/pwessel/dcw/"),
        QStringLiteral("  terrain data: https://www2.jpl.nasa.gov/srtm/"),
        QStringLiteral("  town list: R package maps 3.4.1, GPL-2: https://cran.r-project.org/package=maps"),
        QString(),
        QStringLiteral("OpenStreetMap & MapQuest:"),
        QStringLiteral("  Data, imagery and map information provided by MapQuest, Open Street Map"),
        QStringLiteral("  https://www.openstreetmap.org/ and contributors,"),
        QStringLiteral("  CC-BY-SA 2.0: https://creativecommons.org/licenses/by-sa/2.0/"),
        QString(),
        QStringLiteral("uses these components:"),
        QStringLiteral("  Qt (windows, images, network, serial ports): The Qt Company and contributors"),
        QStringLiteral("  libzip (ZIP archives): Dieter Baron and Thomas Klausner"),
        QStringLiteral("  zlib (compression): Jean-loup Gailly and Mark Adler"),
        QStringLiteral("  libjpeg and libpng (image files): the IJG and the PNG developers"),
        QString(),
        QStringLiteral("Korvantis is free software."),
        QStringLiteral("The map data's notices and licence texts: the folder licences/ in the program folder."),
        QString(),
    };
}

// The Qt::Window flag makes this a separate top-level window even though it has a parent.
AboutWindow::AboutWindow(const QString& homepage, QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("About Korvantis"));
    // With deletion on close switched off, closing the window keeps the object and its child
    // widgets, so the owner can show the same window again.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // All geometry below is in absolute pixels inside this fixed size. The memo and the close
    // button both end at x = 537 (24 + 513 and 456 + 81), leaving 30 pixels of the 567-pixel width
    // on the right.
    setFixedSize(567, 565);

    auto* memo = new QPlainTextEdit(this);
    memo->setObjectName(QStringLiteral("Memo1"));
    memo->setGeometry(24, 16, 513, 449);
    QFont f = memo->font();
    // Pixel size rather than point size, so the text keeps one size in pixels inside the fixed
    // layout whatever the screen's dot density.
    f.setPixelSize(13);
    memo->setFont(f);
    memo->setReadOnly(true);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setBackgroundRole(QPalette::Window);
    memo->setPlainText(AboutLines(homepage).join(QLatin1Char('\n')));

    // Clicking does nothing inside the window except emit homepageClicked.
    auto* home = new QPushButton(homepage, this);
    home->setObjectName(QStringLiteral("Button1"));
    home->setGeometry(368, 488, 81, 25);
    connect(home, &QPushButton::clicked, this, &AboutWindow::homepageClicked);
    auto* close = new QPushButton(QStringLiteral("close"), this);
    close->setObjectName(QStringLiteral("Button2"));
    close->setGeometry(456, 488, 81, 25);
    // Only hides the window; the text and the widgets stay in place for the next showing.
    connect(close, &QPushButton::clicked, this, [this] { hide(); });
}

}  // namespace korvantis::links::ui
