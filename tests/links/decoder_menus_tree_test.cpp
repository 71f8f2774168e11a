// The decoder's whole menu tree and panel controls as text: every caption
// in its order, object name, hint, shortcut, image, check mark, radio group,
// enabled and shown state, once as built and once after a detection and a
// few clicks that change captions and images.  The text is compared with a
// recorded one, so that a change to how the menus are built shows as a
// readable difference.
//
// To record the text again after a deliberate change of the menus:
//   KORVANTIS_RECORD_GOLDEN=1 korvantis_tests --gtest_filter='DecoderMenusTree*'
#include <gtest/gtest.h>

#include <QAction>
#include <QActionGroup>
#include <QFile>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QWidget>
#include <algorithm>

#include "links/ui/decoder_menus.h"
#include "links/ui/i2c_code_window.h"
#include "links/ui/port_setup_dialog.h"
#include "tests/links/link_menus_window.h"
#include "tests/links/link_test_support.h"
#include "tests/qt_printers.h"
#include "tests/test_support.h"

using namespace korvantis::links;
using namespace korvantis::links::ui;

namespace {

// Path of the recorded tree text; KV_FIXTURES is a string literal prefix joined at compile time,
// and ExpectSameAsRecorded compares the whole text with this file.
const char kMenusTreeFile[] = KV_FIXTURES "/links/decoder_menus_tree.txt";

// Quotes a caption so that empty captions and captions with spaces stay visible in a line: the
// lamps, which pass no text, print as "".
QString TreeQuoted(const QString& s)
{
    return QLatin1Char('"') + s + QLatin1Char('"');
}

// The radio groups are numbered as they are first met.
class MenuTreeWriter {
public:
    // Appends to the caller's list by reference, so that list must outlive the writer; group
    // numbers live in the writer, and each MenusTree call makes a new one, so numbering starts
    // again at 1 in every snapshot.
    explicit MenuTreeWriter(QStringList& out) : out_(out) {}

    // Writes the menu's own line, then walks its actions depth first in their order, so a
    // submenu's lines follow right after it, indented one level deeper.
    void Menu(QMenu* menu, int depth = 0)
    {
        // The menu's own action carries the enabled, shown, check and group state that States
        // reports; the caption comes from the menu's title.
        QAction* self = menu->menuAction();
        QString line = Indent(depth) + QStringLiteral("menu ") + TreeQuoted(menu->title()) + QStringLiteral(" name=") +
                       menu->objectName();
        // text= appears only when the action's text differs from the title, which keeps the usual
        // line short.
        if (self->text() != menu->title())
            line += QStringLiteral(" text=") + TreeQuoted(self->text());
        out_ << line + States(self);
        for (QAction* a : menu->actions()) {
            if (a->menu())
                Menu(a->menu(), depth + 1);
            else
                Action(a, depth + 1);
        }
    }

    void Action(QAction* a, int depth = 0)
    {
        // Separators have no caption or check state, so only whether they are hidden is recorded.
        if (a->isSeparator()) {
            out_ << Indent(depth) + QStringLiteral("----") + (a->isVisible() ? QString() : QStringLiteral(" hidden"));
            return;
        }
        out_ << Indent(depth) + QStringLiteral("item ") + TreeQuoted(a->text()) + QStringLiteral(" name=") +
                    a->objectName() + States(a);
    }

    // Buttons are written without indent. !isHidden reports the button's own hidden flag, so a
    // button in a window that was never shown still reads as shown unless it was hidden itself.
    void Button(QAbstractButton* b)
    {
        out_ << QStringLiteral("button ") + TreeQuoted(b->text()) + QStringLiteral(" name=") + b->objectName() +
                    Flags(b->isCheckable(), b->isChecked(), b->isEnabled(), !b->isHidden()) +
                    QStringLiteral(" tip=") + TreeQuoted(b->toolTip());
    }

    void Widget(const char* kind, QWidget* w, const QString& text)
    {
        QString line = QLatin1String(kind) + QLatin1Char(' ') + TreeQuoted(text) + QStringLiteral(" name=") +
                       w->objectName() + Flags(false, false, w->isEnabled(), !w->isHidden()) +
                       QStringLiteral(" tip=") + TreeQuoted(w->toolTip());
        // lit is written only where the widget has that property, so lamps print lit=0 or lit=1
        // and labels and the group print nothing.
        const QVariant lit = w->property("lit");
        if (lit.isValid())
            line += QStringLiteral(" lit=") + QString::number(lit.toBool());
        out_ << line;
    }

private:
    // Two spaces per level: depth 2 gives four spaces.
    static QString Indent(int depth) { return QString(depth * 2, QLatin1Char(' ')); }

    // The order is fixed: check box, then disabled, then hidden; for example a checkable, checked,
    // hidden item gives " [x] hidden".
    static QString Flags(bool checkable, bool checked, bool enabled, bool visible)
    {
        QString s;
        if (checkable)
            s += checked ? QStringLiteral(" [x]") : QStringLiteral(" [ ]");
        if (!enabled)
            s += QStringLiteral(" disabled");
        if (!visible)
            s += QStringLiteral(" hidden");
        return s;
    }

    QString States(QAction* a)
    {
        QString s = Flags(a->isCheckable(), a->isChecked(), a->isEnabled(), a->isVisible());
        // Groups are numbered in the order the output first meets them: the first group seen is 1,
        // and every later action of the same group repeats that number.
        if (QActionGroup* g = a->actionGroup()) {
            if (!groups_.contains(g))
                groups_.insert(g, static_cast<int>(groups_.size()) + 1);
            s += QStringLiteral(" group=") + QString::number(groups_.value(g));
            // Exclusive groups get no suffix; only the optional and the non-exclusive policies are
            // marked.
            if (g->exclusionPolicy() == QActionGroup::ExclusionPolicy::ExclusiveOptional)
                s += QStringLiteral("(optional)");
            else if (g->exclusionPolicy() == QActionGroup::ExclusionPolicy::None)
                s += QStringLiteral("(free)");
        }
        // PortableText spells the key the same way on every platform, so the recorded text does
        // not depend on the machine running the test.
        if (!a->shortcut().isEmpty())
            s += QStringLiteral(" key=") + a->shortcut().toString(QKeySequence::PortableText);
        const QVariant image = a->property("imageIndex");
        if (image.isValid())
            s += QStringLiteral(" image=") + QString::number(image.toInt());
        if (a->property("indeterminate").toBool())
            s += QStringLiteral(" indeterminate");
        // An action whose tooltip just repeats its caption prints no tip=.
        if (a->toolTip() != a->text())
            s += QStringLiteral(" tip=") + TreeQuoted(a->toolTip());
        if (!a->statusTip().isEmpty())
            s += QStringLiteral(" status=") + TreeQuoted(a->statusTip());
        return s;
    }

    QStringList& out_;
    QHash<QActionGroup*, int> groups_;
};

// The order of the output is fixed: the four menus, the mode group and its radio buttons, the
// panel buttons, the two tool actions, the lamps, the two labels and the dialogs' names. The
// labels are passed in because the fixture owns them, not the menus.
QStringList MenusTree(DecoderMenus& m, QLabel& signal, QLabel& reference)
{
    QStringList out;
    MenuTreeWriter w(out);
    for (QMenu* menu : {m.decoderMenu, m.mlatClockMenu, m.orvexMenu, m.beastMenu})
        w.Menu(menu);
    w.Widget("group", m.modeGroup, m.modeGroup->title());
    for (QRadioButton* b : m.modeButtons)
        w.Button(b);
    for (QPushButton* b : {m.selectPortPanelButton, m.connectPanelButton, m.ButtonStart, m.ButtonStop})
        w.Button(b);
    w.Action(m.selectPortButton);
    w.Action(m.connectButton);
    w.Widget("lamp", m.ComLamp, QString());
    w.Widget("lamp", m.RxLamp, QString());
    w.Widget("label", &signal, signal.text());
    w.Widget("label", &reference, reference.text());
    // Dialogs are recorded by object name only, which shows that they exist without writing their
    // contents.
    out << QStringLiteral("dialog ") + m.portSetupDialog->objectName();
    out << QStringLiteral("dialog ") + m.i2cCodeWindow->objectName();
    return out;
}

class DecoderMenusTree : public DecoderMenusFixture {
protected:
    QStringList Tree() { return MenusTree(*menus, signalLabel, referenceLabel); }
};

TEST_F(DecoderMenusTree, AsBuiltAndAfterADetectionItIsTheRecordedTree)
{
    // The "#" lines mark where each snapshot starts in the recorded text.
    QStringList lines{QStringLiteral("# as built")};
    lines << Tree();

    // A GNS5890 with the latest firmware, then the clicks that rename items.
    menus->gns5890Item->trigger();
    // The scripted port answers the detection with this firmware, so it must be set before
    // connectItem is triggered.
    port.Version = 12;
    menus->connectItem->trigger();
    ASSERT_TRUE(port.IsOpen());
    // Triggered twice, so the time tag is on and then off again, and the caption and image show
    // the state after both clicks.
    menus->timeTagItem->trigger();
    menus->timeTagItem->trigger();
    menus->heartBeatItem->trigger();
    menus->BeastTimeTags->trigger();
    menus->OffsetItems[0]->trigger();
    menus->rate1MItem->trigger();
    lines << QStringLiteral("# a GNS5890 with firmware 12 detected, time tag on and off, heart beat on,"
                            " the Beast's time tag on, 40 mV, 1 Mbit");
    lines << Tree();

    // Lines are joined with newlines and end with one, in UTF-8; the comparison is byte for byte,
    // so a change in spaces or order counts as a difference.
    const QByteArray text = lines.join(QLatin1Char('\n')).toUtf8() + '\n';
    testsupport::ExpectSameAsRecorded(text, kMenusTreeFile);
}

}  // namespace
