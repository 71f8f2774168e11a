#pragma once
// What the tests reach in a main window: its features, their cores and its
// widgets by object name.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QPlainTextEdit>
#include <QToolButton>

#include "links/decoder_link.h"
#include "links/network_links.h"
#include "links/ui/decoder_feature.h"
#include "links/ui/decoder_menus.h"
#include "links/ui/network_feature.h"
#include "links/ui/status_windows_feature.h"
#include "shell/main_window.h"

using namespace korvantis::links;
using namespace korvantis::links::ui;
using namespace korvantis::shell;

// The child of w with this object name; fails the test when there is none.
template <class T = QAction>
T* Child(QObject& w, const char* name)
{
    T* c = w.findChild<T*>(QLatin1String(name));
    EXPECT_NE(c, nullptr) << "no " << name;
    return c;
}

inline DecoderFeature& DecoderOf(MainWindow& f) { return *f.Find<DecoderFeature>(); }
inline DecoderLink& LinkOf(MainWindow& f) { return DecoderOf(f).Link(); }
inline DecoderMenus& MenusOf(MainWindow& f) { return DecoderOf(f).Menus(); }
inline NetworkFeature& NetworkOf(MainWindow& f) { return *f.Find<NetworkFeature>(); }
inline NetworkLinks& NetOf(MainWindow& f) { return NetworkOf(f).Links(); }
inline StatusWindowsFeature& StatusOf(MainWindow& f) { return *f.Find<StatusWindowsFeature>(); }
inline QString InfoText(MainWindow& f) { return Child<QPlainTextEdit>(f, "Memo1")->toPlainText(); }
// The info list's lines, none when it is empty.
inline QStringList InfoListLines(MainWindow& f)
{
    const QString text = InfoText(f);
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}
// The start-up ran to its last step.
inline bool StartedUp(MainWindow& f) { return f.LastStartStep() == kStartStepCount - 1; }
