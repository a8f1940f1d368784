#pragma once

#include <QMessageBox>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

#include "base/exceptionsink.h"
#include "controls/dbedit.h"
#include "controls/dbnavigator.h"
#include "controls/navigatorbutton.h"
#include "controls/navigatorbuttonkind.h"
#include "dataset/adoquery.h"
#include "dataset/datasource.h"
#include "testdatabase.h"

// The two data-aware controls of the main window over a real picture table, laid out as the
// window does, with a focusable stand-in for the load button. Counts AfterScroll and keeps
// every message that reached the error box.
class ControlsWindow {
 public:
  // The project's picture table, or one made by the given SQL statements (split at ";").
  static inline const QString kProjectSchema;

  // Creates "jpegpic" on a fresh database of the engine (SQLite unless given) and fills in the
  // named records.
  explicit ControlsWindow(const QStringList& names = {}, const QString& schema = kProjectSchema,
                          TestEngine engine = TestEngine::SQLite);
  ~ControlsWindow();

  void Open();
  [[nodiscard]] NavigatorButton& Button(NavigatorButtonKind button) const;
  void Click(NavigatorButtonKind button);
  [[nodiscard]] QString CurrentName();      // the table's current PicName
  [[nodiscard]] QStringList StoredNames();  // the database's names, in row order

  TestDatabase database;
  TADOQuery table{QStringLiteral("ADOTAble1")};
  TDataSource source;
  QWidget window;
  TDBNavigator* navigator;
  TDBEdit* edit;
  QPushButton* load;
  int scrolls = 0;
  QStringList errors;

 private:
  ExceptionSink previousSink_;
};

// How the next delete confirmation is answered, and what it looked like.
struct ConfirmationSeen {
  bool shown = false;
  QString title;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QString defaultButton;
  QString escapeButton;
  QStringList buttons;
};

enum class ConfirmAnswer { Ok, Cancel, Escape, Close };

// Arms a zero timer that answers the modal box opened next; the result is filled in then.
std::shared_ptr<ConfirmationSeen> AnswerNextConfirmation(ConfirmAnswer answer);
