#include "browse/browsecommands.h"

#include <QMenu>
#include <QShortcut>

#include "base/exceptionsink.h"
#include "browse/findrecordwindow.h"
#include "browse/gotorecordbox.h"
#include "browse/pictureswindow.h"

BrowseCommands::BrowseCommands(QWidget& window, TDataSource& source)
    : QObject(&window), window_(window), source_(source) {
  AddShortcut(kFindKeys, &BrowseCommands::FindRecord);
  AddShortcut(kGoToKeys, &BrowseCommands::GoToRecord);
  AddShortcut(kPicturesKeys, &BrowseCommands::ShowPictures);
  auto* findNext = new QShortcut(QKeySequence(Qt::Key_F3), &window_);
  connect(findNext, &QShortcut::activated, this, [this] { Guarded([this] { FindAgain(true); }); });
  auto* findPrevious = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3), &window_);
  connect(findPrevious, &QShortcut::activated, this,
          [this] { Guarded([this] { FindAgain(false); }); });
}

// The windows are the main window's children and go with it.
BrowseCommands::~BrowseCommands() = default;

void BrowseCommands::AddShortcut(const QKeySequence& keys, void (BrowseCommands::*command)()) {
  auto* shortcut = new QShortcut(keys, &window_);
  connect(shortcut, &QShortcut::activated, this,
          [this, command] { Guarded([&] { (this->*command)(); }); });
}

FindRecordWindow& BrowseCommands::FindWindow() {
  if (findWindow_ == nullptr) findWindow_ = new FindRecordWindow(source_, &window_);
  return *findWindow_;
}

GoToRecordBox& BrowseCommands::GoToBox() {
  if (goToBox_ == nullptr) goToBox_ = new GoToRecordBox(source_, &window_);
  return *goToBox_;
}

PicturesWindow& BrowseCommands::Pictures() {
  if (pictures_ == nullptr) pictures_ = new PicturesWindow(source_, &window_);
  return *pictures_;
}

void BrowseCommands::FindRecord() { FindWindow().Open(); }

void BrowseCommands::FindAgain(bool forward) {
  FindRecordWindow& find = FindWindow();
  if (!find.HasSearch()) {
    find.Open();
    return;
  }
  find.Find(forward);
}

void BrowseCommands::GoToRecord() { GoToBox().Open(); }

void BrowseCommands::ShowPictures() { Pictures().Open(); }

void BrowseCommands::AddMenuEntries(QMenu& menu) {
  menu.addSeparator();
  const auto add = [&](const char* text, const QKeySequence& keys,
                       void (BrowseCommands::*command)()) {
    QAction* action = menu.addAction(QString::fromUtf8(text));
    // Shown beside the text; the window's own shortcut does the work.
    action->setShortcut(keys);
    action->setShortcutContext(Qt::WidgetShortcut);
    connect(action, &QAction::triggered, this,
            [this, command] { Guarded([&] { (this->*command)(); }); });
  };
  add(kFindText, kFindKeys, &BrowseCommands::FindRecord);
  add(kGoToText, kGoToKeys, &BrowseCommands::GoToRecord);
  add(kPicturesText, kPicturesKeys, &BrowseCommands::ShowPictures);
}
