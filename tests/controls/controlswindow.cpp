/*
 * Sets up a small form over a fresh test database and lets tests work it as a user would. The
 * constructor creates and fills the table, joins query, source and controls, and shows the window,
 * but leaves the query closed until Open. While the object lives, exceptions given to the sink are
 * collected as text; the destructor puts the former sink back. AnswerNextConfirmation has to be
 * called before the action that opens the box, because that action does not return until the box
 * is answered.
 */
#include "controlswindow.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

#include "base/exception.h"
#include "dataset/field.h"

ControlsWindow::ControlsWindow(const QStringList& names, const QString& schema, TestEngine engine)
    : database(engine),
      navigator(new TDBNavigator(&window)),
      edit(new TDBEdit(&window)),
      load(new QPushButton(QStringLiteral("Load"), &window)) {
  // Rethrowing is the way to get at the type behind an exception_ptr. Exception is caught first,
  // for its own message.
  previousSink_ = SetExceptionSink([this](std::exception_ptr error) {
    try {
      std::rethrow_exception(error);
    } catch (const Exception& e) {
      errors << e.Message();
    } catch (const std::exception& e) {
      errors << QString::fromUtf8(e.what());
    }
  });
  if (schema.isEmpty()) {
    database.CreatePictureTable();
  } else {
    // The split knows nothing of SQL quoting, so a ";" inside a literal would cut the statement in
    // two. Empty parts are skipped, which allows a ";" at the end.
    for (const QString& statement : schema.split(u';', Qt::SkipEmptyParts)) {
      database.Execute(statement);
    }
  }
  for (const QString& name : names) {
    // The name is bound as a parameter, so it may contain quotes.
    database.Execute(QStringLiteral("insert into jpegpic (PicName) values (?)"), {name});
  }
  table.SetSQL(QStringLiteral("select * from jpegpic"));
  table.SetConnectionString(TestDatabase::kConnectionString);
  table.AfterScroll = [this](TADOQuery&) { ++scrolls; };
  source.SetDataSet(&table);
  window.resize(478, 483);
  navigator->setObjectName(QStringLiteral("DBNavigator1"));
  navigator->setGeometry(108, 8, 240, 25);
  navigator->SetDataSource(&source);
  edit->setObjectName(QStringLiteral("DBEdit1"));
  edit->setGeometry(192, 52, 121, 21);
  edit->SetDataSource(&source);
  edit->SetDataField(QStringLiteral("PicName"));
  load->setGeometry(176, 408, 97, 25);
  window.show();
  // Focus events reach only the widgets of the active window.
  window.activateWindow();
  if (!QTest::qWaitForWindowActive(&window)) throw std::runtime_error("window not activated");
}

ControlsWindow::~ControlsWindow() { SetExceptionSink(std::move(previousSink_)); }

void ControlsWindow::Open() {
  table.Open();
  // Opening may itself scroll; starting again from zero counts just what the test does next.
  scrolls = 0;
}

NavigatorButton& ControlsWindow::Button(NavigatorButtonKind button) const {
  for (auto* candidate : navigator->findChildren<NavigatorButton*>()) {
    // Buttons carry their hint as accessible name, so no access to the navigator's insides is
    // needed.
    if (candidate->accessibleName() == NavigatorButtonHint(button)) return *candidate;
  }
  throw std::logic_error("no such button");
}

void ControlsWindow::Click(NavigatorButtonKind button) {
  QTest::mouseClick(&Button(button), Qt::LeftButton);
}

QString ControlsWindow::CurrentName() {
  return table.FieldByName(QStringLiteral("PicName")).AsString();
}

QStringList ControlsWindow::StoredNames() {
  QStringList names;
  // Reads the database and not the open query, so edits not yet posted do not show here.
  for (const auto& row :
       database.Query(QStringLiteral("select PicName from jpegpic order by id"))) {
    names << row.at(0).toString();
  }
  return names;
}

std::shared_ptr<ConfirmationSeen> AnswerNextConfirmation(ConfirmAnswer answer) {
  auto seen = std::make_shared<ConfirmationSeen>();
  // The timer fires in the event loop of the modal box, while the caller is blocked there. The
  // lambda shares ownership of the result, which therefore outlives a caller that drops it.
  QTimer::singleShot(0, [seen, answer] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // With no message box open, nothing is answered and shown stays false.
    if (box == nullptr) return;
    seen->shown = true;
    seen->title = box->windowTitle();
    seen->text = box->text();
    seen->icon = box->icon();
    if (box->defaultButton() != nullptr) seen->defaultButton = box->defaultButton()->text();
    if (box->escapeButton() != nullptr) seen->escapeButton = box->escapeButton()->text();
    // All details are read before the answer is given, since answering closes the box.
    for (QAbstractButton* button : box->buttons()) seen->buttons << button->text();
    switch (answer) {
      case ConfirmAnswer::Ok:
        return QTest::keyClick(box, Qt::Key_Return);  // the default button
      case ConfirmAnswer::Cancel:
        return box->button(QMessageBox::Cancel)->click();
      case ConfirmAnswer::Escape:
        return QTest::keyClick(box, Qt::Key_Escape);
      case ConfirmAnswer::Close:
        box->close();
        return;
    }
  });
  return seen;
}
