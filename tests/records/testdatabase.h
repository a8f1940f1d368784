#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A fresh SQLite database file reached through the ODBC data source "mysql_test" (an odbc.ini
// of its own, named by ODBCINI), with SQL run on it directly.
class TestDatabase {
 public:
  static inline const QString kDefaultSchema = QStringLiteral(
      "create table jpegpic (id integer primary key autoincrement, PicName varchar(50), "
      "Pic longvarbinary)");
  static inline const QString kConnectionString =
      QStringLiteral("Provider=MSDASQL.1;Persist Security Info=False;Data Source=mysql_test");

  TestDatabase();
  void Exec(const QString& sql);
  [[nodiscard]] QStringList Column(const QString& sql);  // first column of every row, as text

 private:
  QTemporaryDir dir_;
  QString path_;
};
