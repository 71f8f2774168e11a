#pragma once
// The decoder's menus over a link, in a window of their own, for tests that
// check what the link's state shows as (captions, images); and a fixture of
// the menus over a link on a scripted port, with their voltage labels.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QWidget>

#include "links/decoder_link.h"
#include "links/ui/decoder_menus.h"
#include "tests/links/link_test_support.h"
#include "tests/recording_info_sink.h"

using namespace korvantis::links;
using namespace korvantis::links::ui;

struct LinkMenusWindow {
    explicit LinkMenusWindow(DecoderLink& link) : menus(*new DecoderMenus(link, &window)) {}
    QWidget window;
    DecoderMenus& menus;
};

class DecoderMenusFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        link.Exchange().Sleep = [](int) {};
        menus = new DecoderMenus(link, &window);
        menus->BindLabels(&signalLabel, &referenceLabel);
    }
    ScriptedPort port;
    testsupport::RecordingInfoSink info;
    AttachedBox box;
    Intake intake{info, box};
    RecordingHost host;
    RecordingLogs logs;
    DecoderLink link{port, intake, box, info, host, logs};
    QLabel signalLabel{"U-signal ="}, referenceLabel{"U-ref ="};
    QWidget window;
    DecoderMenus* menus = nullptr;
};
