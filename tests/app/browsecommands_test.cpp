// The browse commands in the main window: their keys, the context menu entries, and the main
// window showing the record they make current, on every engine.
#include <QAccessible>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include "browse/browsecommands.h"
#include "browse/findrecordwindow.h"
#include "browse/gotorecordbox.h"
#include "controls/dbedit.h"
#include "picturewindowtest.h"

namespace {

// Drives the main window through key events sent to whichever widget has the focus, so the tests
// cover the shortcuts as well as the commands behind them.
class BrowseKeys : public PictureWindowTest {
 protected:
  void ShowWith(const QStringList& names) {
    // The records go in before the window is shown, since showing it opens the table and makes the
    // first record current.
    for (const QString& name : names) Database().AddRecord(name, std::nullopt);
    Show();
  }
  [[nodiscard]] BrowseCommands& Browse() { return *form->findChild<BrowseCommands*>(); }
  [[nodiscard]] QString Shown() const { return form->DBEdit1->text(); }

  // The offscreen platform activates no window by itself, as a window manager would.
  static bool Activate(QWidget& window) {
    QApplication::setActiveWindow(&window);
    return QTest::qWaitForWindowActive(&window);
  }
  // Where the keys go: the focus of the active window.
  static QWidget* Focus() {
    QWidget* window = QApplication::activeWindow();
    // A window without a focused child takes the key itself; with no active window the result is
    // null, so a test activates its target first.
    return window && window->focusWidget() ? window->focusWidget() : window;
  }
  static void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(Focus(), Qt::Key(key), modifiers);
  }
};

// The search ignores case and starts after the current record: from record 1, "QUAY" finds record
// 3, and F3 then finds 5. The next F3 passes the end and wraps to record 1, and Shift+F3 from
// there wraps backwards to 5.
TEST_P(BrowseKeys, CtrlFFindsByKeyboardAndF3FindsAgainFromTheMainWindow) {
  ShowWith({"Quay one", "Harbour", "Quay two", "Orchard", "Quay three"});
  Press(Qt::Key_F, Qt::ControlModifier);
  FindRecordWindow& find = Browse().FindWindow();
  ASSERT_TRUE(Activate(find));
  EXPECT_EQ(find.windowTitle(), QStringLiteral("Find record"));
  QTest::keyClicks(Focus(), QStringLiteral("QUAY"));
  Press(Qt::Key_Return);
  EXPECT_EQ(Shown(), QStringLiteral("Quay two"));
  EXPECT_EQ(find.Position(), QStringLiteral("Record 3 of 5"));

  // Moves the keys back to the main window; otherwise F3 would go to the find window and its
  // shortcut here would stay untested.
  ASSERT_TRUE(Activate(*form));
  Press(Qt::Key_F3);
  EXPECT_EQ(Shown(), QStringLiteral("Quay three"));
  Press(Qt::Key_F3);
  EXPECT_EQ(Shown(), QStringLiteral("Quay one"));
  EXPECT_EQ(find.Message(), QStringLiteral("Continued from the start"));
  Press(Qt::Key_F3, Qt::ShiftModifier);
  EXPECT_EQ(Shown(), QStringLiteral("Quay three"));
  EXPECT_EQ(find.Position(), QStringLiteral("Record 5 of 5"));
  EXPECT_TRUE(errors->messages.empty());
}

TEST_P(BrowseKeys, F3WithoutASearchOpensTheFindWindow) {
  ShowWith({"Harbour", "Orchard"});
  Press(Qt::Key_F3);
  EXPECT_TRUE(Browse().FindWindow().isVisible());
  // With no text to search for, the key leaves the current record where it was.
  EXPECT_EQ(Shown(), QStringLiteral("Harbour"));
}

TEST_P(BrowseKeys, CtrlGGoesToTheNumberTyped) {
  ShowWith({"Harbour", "Orchard", "Quay"});
  Press(Qt::Key_G, Qt::ControlModifier);
  GoToRecordBox& box = Browse().GoToBox();
  ASSERT_TRUE(Activate(box));
  EXPECT_EQ(box.CountText(), QStringLiteral("of 3"));
  QTest::keyClicks(Focus(), QStringLiteral("3"));
  Press(Qt::Key_Return);
  EXPECT_EQ(Shown(), QStringLiteral("Quay"));
  EXPECT_FALSE(box.isVisible());
}

TEST_P(BrowseKeys, ThePictureAreasMenuOffersThemWithTheirKeys) {
  ShowWith({"Harbour"});
  // The caller owns the menu, so it is deleted when the test ends.
  const std::unique_ptr<QMenu> menu = Commands().ContextMenu();
  QStringList entries;
  for (QAction* action : menu->actions()) {
    if (action->isSeparator()) continue;
    entries.push_back(action->text() + QLatin1Char(' ') + action->shortcut().toString());
  }
  // After the five picture commands and a separator.
  EXPECT_EQ(entries.mid(5).join(QLatin1Char('|')),
            QString::fromUtf8("Find record… Ctrl+F|Go to record… Ctrl+G|Pictures Ctrl+T"));
  // This index counts the separator that the loop above left out: five picture commands take 0 to
  // 4, the separator 5 and the find command 6.
  menu->actions().at(6)->trigger();
  EXPECT_TRUE(Browse().FindWindow().isVisible());
}

PIXHOLD_ON_EVERY_ENGINE(BrowseKeys);

}  // namespace
