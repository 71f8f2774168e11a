#pragma once
// The decoder's menus over a link, in a window of their own, for tests that
// check what the link's state shows as (captions, images).
#include <QAction>
#include <QMenu>
#include <QWidget>

#include "links/decoder_link.h"
#include "links/ui/decoder_menus.h"

using namespace korvantis::links;
using namespace korvantis::links::ui;

struct LinkMenusWindow {
    explicit LinkMenusWindow(DecoderLink& link) : menus(*new DecoderMenus(link, &window)) {}
    QWidget window;
    DecoderMenus& menus;
};
