#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

#include "reportederrors.h"
#include "tabletest.h"

// The picture table over records of the names given, opened, with what reaches the error box
// recorded: the base of the browse windows' tests.
class BrowseTest : public TableTest {
 protected:
  void SetUp() override {
    TableTest::SetUp();
    if (IsSkipped()) return;
    errors = std::make_unique<ReportedErrors>();
  }
  void TearDown() override {
    errors.reset();
    TableTest::TearDown();
  }

  void OpenWith(const QStringList& names) {
    for (const QString& name : names) Database().AddRecord(name, std::nullopt);
    table->Open();
  }

  // Another client deletes the current record's row: the next Post of it fails.
  void DeleteCurrentRowElsewhere() {
    Database().Execute(QStringLiteral("DELETE FROM jpegpic WHERE PicName = ?"),
                       {QVariant(StoredNameOfCurrent())});
  }

  // The window's control of that kind with that accessible name; fails the test without one.
  template <class Control>
  static Control& Child(QWidget& window, const QString& accessibleName) {
    for (Control* control : window.findChildren<Control*>()) {
      if (control->accessibleName() == accessibleName) return *control;
    }
    ADD_FAILURE() << "no control named " << accessibleName.toStdString();
    throw std::runtime_error("missing control");
  }

  std::unique_ptr<ReportedErrors> errors;

 private:
  [[nodiscard]] QString StoredNameOfCurrent() {
    return Database()
        .Query(QStringLiteral("SELECT PicName FROM jpegpic ORDER BY id"))
        .at(std::size_t(table->RecordIndex()))
        .at(0)
        .toString();
  }
};
