#pragma once

#include <QKeySequence>

#include <functional>

class QAction;
class QMenu;
class QObject;
class QWidget;

// A window command reached two ways: a shortcut of the window and an entry of a context menu
// that shows the same keys. Either runs the command through Guarded, so a failure goes to the
// error box; `context` ends the connection when it goes.

// A shortcut of window (and of its children) that runs command.
void AddCommandShortcut(QWidget& window, const QKeySequence& keys, QObject& context,
                        std::function<void()> command);

// A command of the program reached from every window of it (the main window's, a non-modal
// window's beside it), whenever `window` takes input: not while a modal box covers it.
void AddProgramShortcut(QWidget& window, const QKeySequence& keys, QObject& context,
                        std::function<void()> command);

// A menu entry with text (UTF-8) and, shown beside it only, keys: the window's own shortcut
// does the work, so the entry's keys act nowhere else.
QAction& AddCommandEntry(QMenu& menu, const char* text, const QKeySequence& keys, QObject& context,
                         std::function<void()> command);
