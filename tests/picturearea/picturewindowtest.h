#pragma once

#include <QApplication>
#include <QByteArray>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QList>
#include <QMimeData>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "app/form1.h"
#include "dataset/adoquery.h"
#include "dataset/field.h"
#include "picture/picturerecord.h"
#include "picturearea/picturecommands.h"
#include "reportederrors.h"
#include "testdatabase.h"

// The main window over a fresh picture table on the test's engine, shown and active, with
// what reaches the error box recorded and a private folder for picture files.
class PictureWindowTest : public DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    if (IsSkipped()) return;
    Database().CreatePictureTable();
    errors = std::make_unique<ReportedErrors>();
  }
  void TearDown() override {
    form.reset();
    errors.reset();
    DatabaseTest::TearDown();
  }

  // Replaces jpegpic with a view that cannot be updated, over the records given.
  void MakeReadOnly(const QString& name, const QByteArray& picture) {
    Database().Execute(QStringLiteral("DROP TABLE jpegpic"));
    // SQLite's driver reports long binary data by the declared type name.
    Database().Execute(QStringLiteral("CREATE TABLE pictures (PicName varchar(50), Pic %1)")
                           .arg(Database().Sql("longvarbinary", "longblob", "bytea")));
    Database().Execute(QStringLiteral("INSERT INTO pictures (PicName, Pic) VALUES (?, ?)"),
                       {QVariant(name), QVariant(picture)});
    Database().Execute(
        QStringLiteral("CREATE VIEW jpegpic AS SELECT DISTINCT PicName, Pic FROM pictures"));
  }

  // Shows the window, which opens the table, and makes it active.
  void Show() {
    form = std::make_unique<TForm1>();
    form->show();
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QApplication::processEvents();
  }

  [[nodiscard]] PictureCommands& Commands() { return *form->findChild<PictureCommands*>(); }
  [[nodiscard]] TADOQuery& Table() { return *form->ADOTAble1; }
  [[nodiscard]] QByteArray PicBytes() { return Table().FieldByName(kPictureFieldName).AsBytes(); }

  // Every stored row: name and picture bytes, in the order given.
  std::vector<std::pair<QString, QByteArray>> StoredRows(const char* order = "id") {
    std::vector<std::pair<QString, QByteArray>> rows;
    for (const auto& row : Database().Query(
             QStringLiteral("SELECT PicName, Pic FROM jpegpic ORDER BY %1").arg(order))) {
      rows.emplace_back(row.at(0).toString(), row.at(1).toByteArray());
    }
    return rows;
  }

  // Drops files (or any addresses) on a control of the window as a file manager does, and
  // lets the queued command run.
  void DropFiles(QWidget* target, const QStringList& paths) {
    QList<QUrl> urls;
    for (const QString& path : paths) urls.push_back(QUrl::fromLocalFile(path));
    DropAddresses(target, urls);
  }
  void DropAddresses(QWidget* target, const QList<QUrl>& urls) {
    QMimeData data;
    data.setUrls(urls);
    const QPointF place(target->width() / 2.0, target->height() / 2.0);
    QDragEnterEvent enter(place.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(place, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    EXPECT_TRUE(drop.isAccepted());
    QApplication::processEvents();
  }

  QTemporaryDir files;
  std::unique_ptr<ReportedErrors> errors;
  std::unique_ptr<TForm1> form;
};
