#include "benchtable.h"

#include <QFile>
#include <QTemporaryDir>

#include <set>
#include <stdexcept>
#include <vector>

#include <unistd.h>

#include "jpegencode.h"
#include "odbcapi.h"
#include "odbcconnection.h"
#include "odbcstatement.h"
#include "schemafile.h"
#include "testphoto.h"

namespace {

constexpr int kPictureVariants = 8;
constexpr int kPictureSide = 300;
constexpr int kPictureQuality = 90;

QString MariaDbSettings() {
  return QStringLiteral("Driver=MariaDB Unicode;Socket=%1;User=%2;Password=%3")
      .arg(qEnvironmentVariable("PIXHOLD_TEST_MARIADB_SOCKET"),
           qEnvironmentVariable("PIXHOLD_TEST_MARIADB_USER"),
           qEnvironmentVariable("PIXHOLD_TEST_MARIADB_PASSWORD"));
}

// The folder, the odbc.ini and the databases made so far; the MariaDB ones are dropped at
// exit. The driver manager is loaded first, so that it outlives this.
class DataSources {
 public:
  static DataSources& Instance() {
    static DataSources sources;
    return sources;
  }

  QString Prepared(BenchTable::Engine engine, int rows) {
    const QString name = NameOf(engine, rows);
    if (made_.insert(name).second) {
      if (engine == BenchTable::Engine::MariaDB) {
        OdbcConnection server(MariaDbSettings());
        OdbcStatement(server).Execute(QStringLiteral("CREATE DATABASE %1").arg(name));
        dropAtExit_.push_back(name);
      }
      {
        OdbcConnection connection(QStringLiteral("DSN=") + name);
        CreateFromSchema(connection, engine == BenchTable::Engine::SQLite
                                         ? QStringLiteral("sqlite.sql")
                                         : QStringLiteral("mariadb.sql"));
      }
      BenchTable::Fill(name, rows);
    }
    return name;
  }

  QString FileOf(const QString& name) const {
    return folder_.filePath(name + QStringLiteral(".sqlite"));
  }

  ~DataSources() {
    try {
      if (dropAtExit_.empty()) return;
      OdbcConnection server(MariaDbSettings());
      for (const QString& name : dropAtExit_) {
        OdbcStatement(server).Execute(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(name));
      }
    } catch (const std::exception&) {
      // The private server goes away with its folder; a database left on it harms nothing.
    }
  }

 private:
  DataSources() {
    (void)OdbcApi::Instance();
    QString ini;
    for (auto engine : {BenchTable::Engine::SQLite, BenchTable::Engine::MariaDB}) {
      for (int rows : BenchTable::kRowCounts) {
        const QString name = NameOf(engine, rows);
        ini += QStringLiteral("[%1]\n").arg(name);
        if (engine == BenchTable::Engine::SQLite) {
          // As scripts/demo-database writes it: rows handed out as SQLite steps through them.
          ini += QStringLiteral("Driver=SQLite3\nDatabase=%1\nStepAPI=1\n").arg(FileOf(name));
        } else {
          ini += MariaDbSettings().replace(QLatin1Char(';'), QLatin1Char('\n')) +
                 QStringLiteral("\nDatabase=%1\n").arg(name);
        }
      }
    }
    const QString path = folder_.filePath(QStringLiteral("odbc.ini"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text) || file.write(ini.toUtf8()) < 0) {
      throw std::runtime_error("cannot write " + path.toStdString());
    }
    qputenv("ODBCINI", path.toLocal8Bit());
  }

  static QString NameOf(BenchTable::Engine engine, int rows) {
    const char* kind = engine == BenchTable::Engine::SQLite ? "sqlite" : "mariadb";
    return QStringLiteral("pixhold_bench_%1_%2_%3").arg(getpid()).arg(kind).arg(rows);
  }

  QTemporaryDir folder_;
  std::set<QString> made_;
  std::vector<QString> dropAtExit_;
};

}  // namespace

bool BenchTable::Available(Engine engine) {
  return engine == Engine::SQLite || !qEnvironmentVariableIsEmpty("PIXHOLD_TEST_MARIADB_SOCKET");
}

QString BenchTable::ConnectionString(Engine engine, int rows) {
  return ConnectionStringOf(DataSourceName(engine, rows));
}

QString BenchTable::DataSourceName(Engine engine, int rows) {
  return DataSources::Instance().Prepared(engine, rows);
}

QString BenchTable::SqliteFile(int rows) {
  return DataSources::Instance().FileOf(DataSourceName(Engine::SQLite, rows));
}

QString BenchTable::ConnectionStringOf(const QString& dataSourceName) {
  return QStringLiteral("Provider=MSDASQL.1;Persist Security Info=False;Data Source=") +
         dataSourceName;
}

QByteArray BenchTable::Picture(int row) {
  static std::vector<QByteArray> pictures;
  if (pictures.empty()) {
    for (int i = 0; i < kPictureVariants; ++i) {
      const QImage photo = MakeTestPhoto(kPictureSide + 37 * i, kPictureSide + 11 * i)
                               .copy(0, 0, kPictureSide, kPictureSide);
      pictures.push_back(EncodeJpeg(photo, kPictureQuality));
    }
  }
  return pictures[static_cast<std::size_t>(row % kPictureVariants)];
}

void BenchTable::Fill(const QString& dataSourceName, int rows) {
  OdbcConnection connection(QStringLiteral("DSN=") + dataSourceName);
  connection.SetAutoCommit(false);
  for (int i = 1; i <= rows; ++i) {
    OdbcStatement(connection)
        .Execute(QStringLiteral("INSERT INTO jpegpic (PicName, Pic) VALUES (?, ?)"),
                 {QVariant(QStringLiteral("p%1").arg(i)), QVariant(Picture(i))});
  }
  connection.Commit();
}
