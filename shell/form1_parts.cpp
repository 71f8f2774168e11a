/*
 * Finds or makes the main window's shared menus and tool bar, looking them up by object name so
 * that every part of the window that asks gets the same instance. It also makes menu items and
 * tool buttons with their object names and hints.
 */
#include "shell/form1_parts.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

QMenu* MainMenu(QMainWindow& w, const char* objectName, const char* caption)
{
    const QString name = QLatin1String(objectName);
    // The caption is used only when the menu is created; an existing menu keeps its own caption.
    if (auto* m = w.menuBar()->findChild<QMenu*>(name))
        return m;
    QMenu* m = w.menuBar()->addMenu(QLatin1String(caption));
    m->setObjectName(name);
    return m;
}

QToolBar* MainToolBar(QMainWindow& w)
{
    // The tool bar is searched among the window's children by its object name.
    if (auto* t = w.findChild<QToolBar*>(QStringLiteral("ToolBar1")))
        return t;
    auto* t = new QToolBar(&w);
    t->setObjectName(QStringLiteral("ToolBar1"));
    w.addToolBar(t);
    return t;
}

QAction* MenuItem(QMenu* menu, const char* name, const char* caption, const char* hint)
{
    QAction* a = menu->addAction(QLatin1String(caption));
    a->setObjectName(QLatin1String(name));
    a->setStatusTip(QLatin1String(hint));
    a->setToolTip(QLatin1String(hint));
    return a;
}

QToolButton* AddToolButton(QToolBar* bar, const char* name, const char* text, const char* hint, bool checkable)
{
    auto* b = new QToolButton(bar);
    b->setObjectName(QLatin1String(name));
    b->setText(QLatin1String(text));
    // With a null hint the button gets no tool tip or status tip.
    if (hint) {
        b->setToolTip(QLatin1String(hint));
        b->setStatusTip(QLatin1String(hint));
    }
    b->setCheckable(checkable);
    bar->addWidget(b);
    return b;
}
