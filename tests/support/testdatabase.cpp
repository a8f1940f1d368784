#include "testdatabase.h"

#include <QFile>
#include <QStringList>
#include <QTextStream>

#include <stdexcept>

#include <unistd.h>

#include "odbcconnection.h"
#include "odbcstatement.h"

namespace {

QString Environment(const char* name) { return qEnvironmentVariable(name); }

QString MariaDbSettings() {
  return QStringLiteral("Driver=MariaDB Unicode\nSocket=%1\nUser=%2\nPassword=%3\n")
      .arg(Environment("PIXHOLD_TEST_MARIADB_SOCKET"), Environment("PIXHOLD_TEST_MARIADB_USER"),
           Environment("PIXHOLD_TEST_MARIADB_PASSWORD"));
}

// Statements of a schema file: "--" comment lines dropped, split at ";".
QStringList SchemaStatements(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
    throw std::runtime_error("cannot read " + path.toStdString());
  }
  QStringList kept;
  for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
    if (!line.trimmed().startsWith(QLatin1String("--"))) kept.push_back(line);
  }
  QStringList statements;
  for (const QString& statement : kept.join(QLatin1Char('\n')).split(QLatin1Char(';'))) {
    if (!statement.trimmed().isEmpty()) statements.push_back(statement.trimmed());
  }
  return statements;
}

void WriteFile(const QString& path, const QString& text) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
    throw std::runtime_error("cannot write " + path.toStdString());
  }
  file.write(text.toUtf8());
}

}  // namespace

void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

const QString TestDatabase::kConnectionString =
    QStringLiteral("Provider=MSDASQL.1;Persist Security Info=False;Data Source=mysql_test");

const QString TestDatabase::kOptionsDataSource = QStringLiteral("mysql_test_options");

const QString TestDatabase::kOptionDataSource = QStringLiteral("mysql_test_option");

namespace {

// The process's private folder: its odbc.ini and the SQLite file.
const QString& ProcessFolder() {
  static QTemporaryDir folder;
  static const QString path = folder.path();
  return path;
}

QString MariaDbName() { return QStringLiteral("pixhold_%1").arg(getpid()); }

// What "mysql_test" says for the engine. The driver manager reads odbc.ini once per process
// and keeps what it read, so the entry of an engine never changes within a process: the
// database behind it is made afresh instead.
QString DataSourceSettings(TestEngine engine) {
  if (engine == TestEngine::SQLite) {
    // As scripts/demo-database writes it.
    return QStringLiteral("Driver=SQLite3\nDatabase=%1/pictures.sqlite\nStepAPI=1\n")
        .arg(ProcessFolder());
  }
  return MariaDbSettings() + QStringLiteral("Database=%1\n").arg(MariaDbName());
}

// The entry the process's driver manager has read, once a test database was made.
QString& SettingsInUse() {
  static QString settings;
  return settings;
}

}  // namespace

QString TestDatabase::Unavailable(TestEngine engine) {
  if (engine == TestEngine::MariaDB && Environment("PIXHOLD_TEST_MARIADB_SOCKET").isEmpty()) {
    return QStringLiteral(
        "no private MariaDB server: run scripts/test, or eval \"$(scripts/mariadb-test-server "
        "start DIR)\" first");
  }
  if (!SettingsInUse().isEmpty() && SettingsInUse() != DataSourceSettings(engine)) {
    return QStringLiteral(
        "this process named \"mysql_test\" for another database already, and the driver "
        "manager keeps the first odbc.ini it reads: run one engine per process (ctest runs "
        "every test in a process of its own)");
  }
  return {};
}

TestDatabase::TestDatabase(TestEngine engine) : engine_(engine) {
  const QString reason = Unavailable(engine);
  if (!reason.isEmpty()) throw std::runtime_error(reason.toStdString());
  const QString settings = DataSourceSettings(engine);
  if (engine == TestEngine::SQLite) {
    QFile::remove(ProcessFolder() + QStringLiteral("/pictures.sqlite"));
  } else {
    OdbcConnection server(MariaDbSettings().replace(QLatin1Char('\n'), QLatin1Char(';')));
    OdbcStatement(server).Execute(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(MariaDbName()));
    OdbcStatement(server).Execute(
        QStringLiteral("CREATE DATABASE %1 CHARACTER SET utf8mb4").arg(MariaDbName()));
  }
  // The further entries are the same database with option bits set.
  WriteFile(OdbcIniPath(),
            QStringLiteral("[mysql_test]\n%1\n[%2]\n%1OPTIONS=%4\n[%3]\n%1OPTION=%4\n")
                .arg(settings, kOptionsDataSource, kOptionDataSource)
                .arg(kDataSourceOptions));
  SettingsInUse() = settings;
}

TestDatabase::~TestDatabase() {
  try {
    if (engine_ == TestEngine::MariaDB) {
      Execute(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(MariaDbName()));
    }
  } catch (const std::exception&) {
    // Only a server the test itself stopped refuses; its databases go with it.
  }
  connection_.reset();
}

QString TestDatabase::Folder() { return ProcessFolder(); }

QString TestDatabase::OdbcIniPath() {
  static const QString path = [] {
    const QString file = ProcessFolder() + QStringLiteral("/odbc.ini");
    qputenv("ODBCINI", file.toLocal8Bit());
    return file;
  }();
  return path;
}

void TestDatabase::CreatePictureTable() {
  const QString file = engine_ == TestEngine::SQLite ? "sqlite.sql" : "mariadb.sql";
  for (const QString& statement : SchemaStatements(QStringLiteral(PIXHOLD_SCHEMA_DIR "/") + file)) {
    Execute(statement);
  }
}

OdbcConnection& TestDatabase::Connection() {
  if (!connection_)
    connection_ = std::make_unique<OdbcConnection>(QStringLiteral("DSN=mysql_test"));
  return *connection_;
}

void TestDatabase::Disconnect() { connection_.reset(); }

void TestDatabase::Execute(const QString& sql, const std::vector<QVariant>& parameters) {
  OdbcStatement(Connection()).Execute(sql, parameters);
}

std::vector<std::vector<QVariant>> TestDatabase::Query(const QString& sql,
                                                       const std::vector<QVariant>& parameters) {
  OdbcStatement statement(Connection());
  statement.Execute(sql, parameters);
  const std::vector<OdbcColumn> columns = statement.Columns();
  std::vector<std::vector<QVariant>> rows;
  while (statement.Fetch()) rows.push_back(statement.Row(columns));
  return rows;
}

void PrintTo(const EngineRow& run, std::ostream* out) {
  *out << (run.engine == TestEngine::SQLite ? "SQLite" : "MariaDB") << ' ' << run.name;
}

std::vector<EngineRow> OnEveryEngine() {
  return {{TestEngine::SQLite, 0, {}}, {TestEngine::MariaDB, 0, {}}};
}

std::string EngineRowName(const ::testing::TestParamInfo<EngineRow>& info) {
  const std::string engine = info.param.engine == TestEngine::SQLite ? "SQLite" : "MariaDB";
  return info.param.name.empty() ? engine : info.param.name + "_" + engine;
}

void DatabaseTest::SetUp() {
  const QString reason = TestDatabase::Unavailable(GetParam().engine);
  if (!reason.isEmpty()) GTEST_SKIP() << reason.toStdString();
  database_ = std::make_unique<TestDatabase>(GetParam().engine);
}
