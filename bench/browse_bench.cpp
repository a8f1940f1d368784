// The browse windows against a 20,000-record table of 30 KB pictures, per engine, with their
// goals: finding the next match (key to record current, the picture's display left out),
// whatever the match's place, with the names the table is filled with and again with names in
// many scripts; the pictures window's first screen after it is asked for, the
// thumbnails in view after End and after jumps of the scroll bar, the longest event of the
// window's thread while scrolling through the whole grid, and the window's memory. Prints one
// table.
//   build/test/bench/pixhold-browse-bench [ROWS]   (default 20000)
// The server engines need their private servers (PIXHOLD_TEST_MARIADB_*,
// PIXHOLD_TEST_POSTGRESQL_*); without them their rows are left out. Runs on the offscreen
// platform unless a display is asked for.
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "benchtable.h"
#include "browse/findrecordwindow.h"
#include "browse/pictureswindow.h"
#include "browse/thumbnailmodel.h"
#include "browse/thumbnailview.h"
#include "dataset/adoquery.h"
#include "dataset/datasource.h"
#include "processmemory.h"

namespace {

using Engine = BenchTable::Engine;

constexpr double kFindGoalMs = 5;
constexpr double kFirstScreenGoalMs = 150;
constexpr double kJumpGoalMs = 100;
constexpr double kEventGoalMs = 16;
constexpr double kMemoryGoalMb = 64;
constexpr int kFindRuns = 15;
constexpr int kTypingMs = 100;
constexpr int kJumps = 20;

// Times every event the application dispatches (outermost only) while asked to.
class TimedApplication : public QApplication {
 public:
  using QApplication::QApplication;

  bool notify(QObject* receiver, QEvent* event) override {
    if (!timing || depth_ > 0) return QApplication::notify(receiver, event);
    ++depth_;
    QElapsedTimer timer;
    timer.start();
    const bool handled = QApplication::notify(receiver, event);
    ++events;
    if (timer.nsecsElapsed() > qint64(kEventGoalMs * 1e6)) ++eventsOverGoal;
    if (timer.nsecsElapsed() > longestNs) {
      longestNs = timer.nsecsElapsed();
      longestWhat = QStringLiteral("event type %1 to a %2")
                        .arg(int(event->type()))
                        .arg(QLatin1String(receiver->metaObject()->className()));
    }
    --depth_;
    return handled;
  }

  bool timing = false;
  qint64 longestNs = 0;
  QString longestWhat;  // which event it was
  int events = 0;
  int eventsOverGoal = 0;

 private:
  int depth_ = 0;
};

qint64 ResidentBytes() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ')[0].toLongLong() * 1024;
  }
  return 0;
}

double Ms(qint64 ns) { return double(ns) / 1e6; }

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// Runs the event loop until the thumbnails in view are all shown and painted; the time since
// the timer started, in ns. Decoded thumbnails wake the loop as they arrive.
qint64 UntilInViewComplete(PicturesWindow& window, const QElapsedTimer& since) {
  QApplication::processEvents();
  // A thumbnail that never comes would otherwise wait for ever.
  QTimer watchdog;
  watchdog.start(1000);
  QElapsedTimer waited;
  waited.start();
  while (window.Model().RowsInView() != window.View().RowsInView() ||
         !window.Model().InViewComplete()) {
    QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (waited.elapsed() > 30000) {
      std::fprintf(stderr, "the thumbnails in view never completed\n");
      std::exit(1);
    }
  }
  QApplication::processEvents();  // the paint that shows them
  return since.nsecsElapsed();
}

struct Row {
  QString what;
  double measured;
  double goal;
  QString unit;
};

// The names of a table's records (from 1); a search types a name in capitals.
struct TableNames {
  const char* label;  // what the figures say of them; empty for the names Fill gives
  std::function<QString(int record)> nameOf;
};

// Names in many scripts, composed and decomposed, each folded differently from its capitals.
QString WorldName(int record) {
  static const QString kNames[] = {QStringLiteral("Café au lait %1"),
                                   QStringLiteral("Hauptstraße %1"),
                                   QStringLiteral("Ὀδυσσεύς %1"),
                                   QStringLiteral("東京の夜景 %1"),
                                   QStringLiteral("Cafe\u0301 cre\u0300me %1"),
                                   QStringLiteral("İstanbul %1"),
                                   QStringLiteral("Ærøskøbing havn %1"),
                                   QStringLiteral("Σίσυφος %1")};
  return kNames[record % std::size(kNames)].arg(record);
}

const TableNames kFilledNames{"", [](int record) { return QStringLiteral("p%1").arg(record); }};
const TableNames kWorldNames{", many scripts", WorldName};

// One search by the window's own key; its time in ms.
double TimedFind(QLineEdit& text, const QString& typed) {
  text.setText(typed);
  QElapsedTimer timer;
  timer.start();
  QTest::keyClick(&text, Qt::Key_Return);
  return Ms(timer.nsecsElapsed());
}

std::vector<Row> MeasureFind(TADOQuery& table, TDataSource& source, const TableNames& names) {
  FindRecordWindow find(source, nullptr);
  find.show();
  QLineEdit* text = find.findChild<QLineEdit*>();
  QCheckBox* matchCase = find.findChild<QCheckBox*>();
  for (QRadioButton* choice : find.findChildren<QRadioButton*>()) {
    if (choice->accessibleName() == QLatin1String("Whole name")) choice->setChecked(true);
  }
  const QString label = QLatin1String(names.label);
  const QString absent = QStringLiteral("no such name");
  std::vector<Row> rows;
  // The first search of a new window, typed in less time than anyone types a name.
  const qint64 heapBefore = ProcessMemory::HeapInUse();
  QTest::qWait(kTypingMs);
  std::fprintf(stderr, "the names folded ahead%s hold %.2f MB\n", names.label,
               double(ProcessMemory::HeapInUse() - heapBefore) / (1024.0 * 1024.0));
  rows.push_back({QStringLiteral("Find, first search %1 s after opening, not found%2")
                      .arg(kTypingMs / 1000.0)
                      .arg(label),
                  TimedFind(*text, absent), kFindGoalMs, QStringLiteral("ms")});
  const int count = table.RecordCount();
  // The match one record ahead, half the table ahead, and just behind (a whole round).
  for (const auto& [where, ahead] : std::vector<std::pair<const char*, int>>{
           {"next record", 1}, {"half the table ahead", count / 2}, {"a whole round", count - 1}}) {
    std::vector<double> runs;
    for (int run = 0; run < kFindRuns; ++run) {
      table.MoveTo(run % count);
      const int target = (run + ahead) % count;
      runs.push_back(TimedFind(*text, names.nameOf(target + 1).toUpper()));
      if (table.RecordIndex() != target) std::fprintf(stderr, "find missed record %d\n", target);
    }
    rows.push_back({QStringLiteral("Find, match %1 (median)%2").arg(QLatin1String(where), label),
                    Median(runs), kFindGoalMs, QStringLiteral("ms")});
  }
  for (const bool caseMatched : {false, true}) {
    matchCase->setChecked(caseMatched);
    std::vector<double> runs;
    for (int run = 0; run < kFindRuns; ++run) runs.push_back(TimedFind(*text, absent));
    rows.push_back({QStringLiteral("Find, not found%1 (median)%2")
                        .arg(caseMatched ? QStringLiteral(", match case") : QString(), label),
                    Median(runs), kFindGoalMs, QStringLiteral("ms")});
  }
  return rows;
}

std::vector<Row> MeasurePictures(TimedApplication& app, TADOQuery& table, TDataSource& source) {
  std::vector<Row> rows;
  table.First();
  const qint64 residentBefore = ResidentBytes();
  qint64 residentMost = residentBefore;

  QElapsedTimer timer;
  timer.start();
  PicturesWindow window(source, nullptr);
  window.resize(1000, 700);
  window.Open();
  rows.push_back({QStringLiteral("Pictures: first screen complete after it is asked for"),
                  Ms(UntilInViewComplete(window, timer)), kFirstScreenGoalMs,
                  QStringLiteral("ms")});

  ThumbnailView& view = window.View();
  timer.restart();
  QTest::keyClick(&view, Qt::Key_End);
  rows.push_back({QStringLiteral("Pictures: in view complete after End"),
                  Ms(UntilInViewComplete(window, timer)), kJumpGoalMs, QStringLiteral("ms")});

  QScrollBar* bar = view.verticalScrollBar();
  std::vector<double> jumps;
  QRandomGenerator places(23);
  for (int jump = 0; jump < kJumps; ++jump) {
    timer.restart();
    bar->setValue(places.bounded(bar->maximum() + 1));
    jumps.push_back(Ms(UntilInViewComplete(window, timer)));
    residentMost = std::max(residentMost, ResidentBytes());
  }
  rows.push_back({QStringLiteral("Pictures: in view complete after a scroll-bar jump (worst of %1)")
                      .arg(kJumps),
                  *std::max_element(jumps.begin(), jumps.end()), kJumpGoalMs,
                  QStringLiteral("ms")});

  // Through the whole grid a page at a time, each page shown whole before the next.
  bar->setValue(0);
  UntilInViewComplete(window, timer);
  app.longestNs = 0;
  app.events = app.eventsOverGoal = 0;
  app.timing = true;
  int pages = 0;
  while (bar->value() < bar->maximum()) {
    bar->setValue(bar->value() + bar->pageStep());
    UntilInViewComplete(window, timer);
    if (++pages % 50 == 0) residentMost = std::max(residentMost, ResidentBytes());
  }
  app.timing = false;
  std::fprintf(stderr, "the longest event while scrolling: %s\n", qPrintable(app.longestWhat));
  rows.push_back({QStringLiteral("Pictures: longest event scrolling %1 pages (%2 of %3 over goal)")
                      .arg(pages)
                      .arg(app.eventsOverGoal)
                      .arg(app.events),
                  Ms(app.longestNs), kEventGoalMs, QStringLiteral("ms")});
  residentMost = std::max(residentMost, ResidentBytes());
  std::fprintf(stderr, "thumbnails kept at the end: %d KB\n", window.Model().KeptKilobytes());
  rows.push_back({QStringLiteral("Pictures: memory of the window (most resident, less before)"),
                  double(residentMost - residentBefore) / (1024.0 * 1024.0), kMemoryGoalMb,
                  QStringLiteral("MB")});
  return rows;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  TimedApplication app(argc, argv);
  const int records = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 20000;
  if (records <= 0 ||
      std::find(std::begin(BenchTable::kRowCounts), std::end(BenchTable::kRowCounts), records) ==
          std::end(BenchTable::kRowCounts)) {
    std::fprintf(stderr, "rows must be one of the bench tables' sizes, above 0\n");
    return 2;
  }
  std::printf("Browse windows on a table of %d records of 30 KB pictures\n", records);
  std::printf(
      "(peer photo managers are reported to need seconds for the first screen of a new\n"
      "folder of thousands of pictures; not measured here)\n\n");
  std::printf("%-11s %-68s %10s %8s  %s\n", "engine", "figure", "measured", "goal", "");
  for (const Engine engine : {Engine::SQLite, Engine::MariaDB, Engine::PostgreSQL}) {
    if (!BenchTable::Available(engine)) {
      std::printf("%-11s (no private server)\n", BenchTable::Name(engine));
      continue;
    }
    std::fprintf(stderr, "filling and opening the %s table ...\n", BenchTable::Name(engine));
    TADOQuery table(QStringLiteral("ADOTAble1"));
    table.SetSQL(QString::fromLatin1(BenchTable::kSql));
    table.SetConnectionString(BenchTable::ConnectionString(engine, records));
    TDataSource source;
    source.SetDataSet(&table);
    table.Open();
    std::vector<Row> rows = MeasureFind(table, source, kFilledNames);
    for (Row& row : MeasurePictures(app, table, source)) rows.push_back(std::move(row));
    table.Close();
    BenchTable::Rename(BenchTable::DataSourceName(engine, records), records, WorldName);
    table.Open();
    for (Row& row : MeasureFind(table, source, kWorldNames)) rows.push_back(std::move(row));
    for (const Row& row : rows) {
      std::printf("%-11s %-68s %7.1f %-2s %5.0f %-2s  %s\n", BenchTable::Name(engine),
                  qPrintable(row.what), row.measured, qPrintable(row.unit), row.goal,
                  qPrintable(row.unit), row.measured <= row.goal ? "met" : "MISSED");
    }
    std::fflush(stdout);
  }
  BenchTable::DropDatabases();
  return 0;
}
