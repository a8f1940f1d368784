/*
 * Creates the folder, the odbc.ini and the path of a test database, then runs SQL on the file
 * through SQLite itself, past the ODBC layer. Exec and Column each open a connection of their own
 * and close it on return, so they hold no lock between calls. Errors come out as
 * std::runtime_error with SQLite's text.
 */
#include "testdatabase.h"

#include <QFile>

#include <sqlite3.h>

#include <stdexcept>

namespace {

struct Connection {
  explicit Connection(const QString& path) {
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK) {
      throw std::runtime_error(sqlite3_errmsg(db));
    }
  }
  ~Connection() { sqlite3_close(db); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  sqlite3* db = nullptr;
};

}  // namespace

TestDatabase::TestDatabase() : path_(dir_.filePath(QStringLiteral("pictures.sqlite"))) {
  QFile ini(dir_.filePath(QStringLiteral("odbc.ini")));
  if (!ini.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write odbc.ini");
  ini.write(QStringLiteral("[mysql_test]\nDriver=SQLite3\nDatabase=%1\n").arg(path_).toUtf8());
  ini.close();
  // Set after the file is closed, so its content is written out before a driver manager looks for
  // it. The variable holds for the whole process.
  qputenv("ODBCINI", ini.fileName().toUtf8());
}

void TestDatabase::Exec(const QString& sql) {
  Connection connection(path_);
  char* error = nullptr;
  if (sqlite3_exec(connection.db, sql.toUtf8().constData(), nullptr, nullptr, &error) !=
      SQLITE_OK) {
    // The text is copied first because SQLite allocated the message and sqlite3_free releases it.
    const std::string text = error != nullptr ? error : "sqlite error";
    sqlite3_free(error);
    throw std::runtime_error(text);
  }
}

QStringList TestDatabase::Column(const QString& sql) {
  Connection connection(path_);
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(connection.db, sql.toUtf8().constData(), -1, &statement, nullptr) !=
      SQLITE_OK) {
    throw std::runtime_error(sqlite3_errmsg(connection.db));
  }
  QStringList values;
  while (sqlite3_step(statement) == SQLITE_ROW) {
    // SQL NULL comes back as a null pointer and becomes a null QString. The pointer is valid only
    // until the next step, hence the copy.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    values << (text != nullptr ? QString::fromUtf8(text) : QString());
  }
  // Must come before the connection closes, since sqlite3_close refuses while a statement is still
  // open.
  sqlite3_finalize(statement);
  return values;
}
