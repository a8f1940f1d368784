// Memory of posting one large picture, per engine: the extra peak resident memory of the Post
// against the picture's size, with the goal of at most 2 x the picture; and, for comparison
// only, the same of opening the table that holds such a picture and reading it from the field.
// Prints one table.
//   build/test/bench/pixhold-post-bench        (bench/large-posts starts the private servers)
// Each case runs in a fresh process of this program, so that no memory kept from an earlier
// case hides a peak:
//   pixhold-post-bench CASE ENGINE BYTES       prints the case's extra peak in bytes
// The peak is counted from the step's start: the kernel's peak counter is reset there.
#include <QCoreApplication>
#include <QProcess>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>

#include "benchtable.h"
#include "dataset/adoquery.h"
#include "dataset/field.h"
#include "odbc/odbcconnection.h"
#include "odbc/odbcstatement.h"
#include "processmemory.h"

namespace {

using Engine = BenchTable::Engine;

constexpr qsizetype kPictureBytes = 50 * 1000 * 1000;
constexpr double kGoal = 2.0;  // extra peak of a Post, in pictures

// The extra peak of the step that follows the preparation, in bytes.
qint64 Measure(const std::function<void()>& step) {
  const qint64 before = ProcessMemory::RestartPeak();
  step();
  return ProcessMemory::Peak() - before;
}

// A table whose only record holds a picture of the size.
QString TableWithPicture(Engine engine, qsizetype bytes) {
  const QString dataSource = BenchTable::DataSourceName(engine, 0);
  OdbcConnection connection(QStringLiteral("DSN=") + dataSource);
  OdbcStatement(connection)
      .Execute(QStringLiteral("INSERT INTO jpegpic (PicName, Pic) VALUES ('old', ?)"),
               {QVariant(BenchTable::Noise(bytes, 1))});
  return dataSource;
}

// The cases, each run in a process of its own.
const std::map<QString, std::function<qint64(Engine, qsizetype)>> kCases = {
    {QStringLiteral("insert"),
     [](Engine engine, qsizetype bytes) {
       std::unique_ptr<TADOQuery> table =
           BenchTable::OpenedTable(BenchTable::DataSourceName(engine, 0));
       table->Insert();
       table->FieldByName(QStringLiteral("PicName")).SetAsString(QStringLiteral("new"));
       table->FieldByName(QStringLiteral("Pic")).SetAsBytes(BenchTable::Noise(bytes, 2));
       return Measure([&] { table->Post(); });
     }},
    {QStringLiteral("update"),
     // The old picture, as large, is sent along to find the row unchanged.
     [](Engine engine, qsizetype bytes) {
       std::unique_ptr<TADOQuery> table = BenchTable::OpenedTable(TableWithPicture(engine, bytes));
       table->Edit();
       table->FieldByName(QStringLiteral("Pic")).SetAsBytes(BenchTable::Noise(bytes, 2));
       return Measure([&] { table->Post(); });
     }},
    {QStringLiteral("open+read"),
     [](Engine engine, qsizetype bytes) {
       const QString dataSource = TableWithPicture(engine, bytes);
       std::unique_ptr<TADOQuery> table;
       return Measure([&] {
         table = BenchTable::OpenedTable(dataSource);
         if (table->FieldByName(QStringLiteral("Pic")).AsBytes().size() != bytes) std::exit(1);
       });
     }},
};

Engine EngineNamed(const QString& name) {
  for (Engine engine : BenchTable::kEngines) {
    if (name == QLatin1String(BenchTable::Name(engine))) return engine;
  }
  std::fprintf(stderr, "no engine %s\n", qPrintable(name));
  std::exit(2);
}

double Measured(const QString& name, Engine engine, qsizetype bytes) {
  QProcess child;
  child.start(QCoreApplication::applicationFilePath(),
              {name, QLatin1String(BenchTable::Name(engine)), QString::number(bytes)});
  if (!child.waitForFinished(-1) || child.exitCode() != 0) {
    std::fprintf(stderr, "%s %s failed: %s\n", qPrintable(name), BenchTable::Name(engine),
                 child.readAllStandardError().constData());
    std::exit(1);
  }
  return child.readAllStandardOutput().trimmed().toDouble();
}

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication application(argc, argv);
  const QStringList arguments = QCoreApplication::arguments().mid(1);
  if (arguments.size() == 3 && kCases.count(arguments[0])) {
    const qint64 extra =
        kCases.at(arguments[0])(EngineNamed(arguments[1]), arguments[2].toLongLong());
    BenchTable::DropDatabases();
    std::printf("%lld\n", static_cast<long long>(extra));
    return 0;
  }
  std::printf("%-11s %-10s %9s %9s %8s  %s\n", "engine", "case", "picture", "extra", "extra/",
              "goal");
  std::printf("%-11s %-10s %9s %9s %8s\n", "", "", "MB", "MB", "picture");
  for (Engine engine : BenchTable::kEngines) {
    if (!BenchTable::Available(engine)) {
      std::printf("%-11s (no private server)\n", BenchTable::Name(engine));
      continue;
    }
    for (const char* name : {"insert", "update", "open+read"}) {
      const double extra = Measured(QString::fromLatin1(name), engine, kPictureBytes);
      const double ratio = extra / double(kPictureBytes);
      const bool post = qstrcmp(name, "open+read") != 0;
      std::printf("%-11s %-10s %9.1f %9.1f %8.2f  %s\n", BenchTable::Name(engine), name,
                  double(kPictureBytes) / 1e6, extra / 1e6, ratio,
                  post ? (ratio <= kGoal ? "met" : "missed") : "(no goal)");
    }
  }
  std::printf("Goal: the extra peak resident memory of a Post <= %.0f x the picture.\n", kGoal);
  return 0;
}
