#pragma once
// The main window's shared menus and tool bar, made by whichever part of the
// window needs them first.
class QAction;
class QMainWindow;
class QMenu;
class QToolBar;
class QToolButton;

// The top-level menu with this object name, added with the caption when missing.
QMenu* MainMenu(QMainWindow& w, const char* objectName, const char* caption);
// The tool bar "ToolBar1".
QToolBar* MainToolBar(QMainWindow& w);
// An item with its component name and hint.
QAction* MenuItem(QMenu* menu, const char* name, const char* caption, const char* hint);
// A tool button with its component name, text and (optional) hint.
QToolButton* AddToolButton(QToolBar* bar, const char* name, const char* text, const char* hint = nullptr,
                           bool checkable = false);
