#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class TADOQuery;

// Data sources for the benchmarks, each with the program's jpegpic table holding a given
// number of rows of about 30 KB pictures: SQLite files in a private temporary folder, or fresh
// databases on the private MariaDB or PostgreSQL server named by PIXHOLD_TEST_MARIADB_* or
// PIXHOLD_TEST_POSTGRESQL_*. One odbc.ini names them all and is written before the first
// connection: the driver manager caches what it has read, so a process cannot switch one data
// source name to another database.
class BenchTable {
 public:
  enum class Engine { SQLite, MariaDB, PostgreSQL };
  static constexpr Engine kEngines[] = {Engine::SQLite, Engine::MariaDB, Engine::PostgreSQL};

  static constexpr const char* kSql = "select * from jpegpic";
  static constexpr int kRowCounts[] = {0, 200, 2000, 20000};

  [[nodiscard]] static bool Available(Engine engine);
  [[nodiscard]] static const char* Name(Engine engine);  // "SQLite", "MariaDB", "PostgreSQL"
  // The table's connection string for a data source of the engine whose jpegpic holds rows
  // rows (one of kRowCounts), made and filled on first use.
  [[nodiscard]] static QString ConnectionString(Engine engine, int rows);
  // The same data source's name, for connections of the benchmark's own.
  [[nodiscard]] static QString DataSourceName(Engine engine, int rows);
  // The SQLite data source's database file (made and filled on first use).
  [[nodiscard]] static QString SqliteFile(int rows);

  // Drops the databases made on the servers so far; the end of the process does it too, but
  // too late for PostgreSQL's client, whose libraries are shut down by then.
  static void DropDatabases();

  // The table's connection string for a data source name, as the program writes it.
  [[nodiscard]] static QString ConnectionStringOf(const QString& dataSourceName);
  // The picture table "ADOTAble1" as the program sets it up, opened over the data source.
  [[nodiscard]] static std::unique_ptr<TADOQuery> OpenedTable(const QString& dataSourceName);

  // Pictures are 300x300 q90 photos (about 30 KB each), a few different ones in turn, each
  // with a comment naming the row, so that no two rows hold the same bytes.
  [[nodiscard]] static QByteArray Picture(int row);
  // A picture of the size that is noise, different for each seed: nothing compresses it.
  [[nodiscard]] static QByteArray Noise(qsizetype size, int seed);
  // Adds rows named p1, p2, ... with pictures to jpegpic on the data source, in one
  // transaction.
  static void Fill(const QString& dataSourceName, int rows);
  // Renames the rows Fill added: row n (from 1, its id) is called nameOf(n). One transaction.
  static void Rename(const QString& dataSourceName, int rows,
                     const std::function<QString(int)>& nameOf);
};
