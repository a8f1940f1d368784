// The helper that bench/compare-with-peers runs next to the peer programs: one piece of work
// per process, so that wall time and peak memory are measured as whole processes, as for the peers.
//   pixhold-bench-tool photo WIDTH HEIGHT QUALITY OUT.jpg   makes a photo-like input
//   pixhold-bench-tool fit IN OUT.jpg                       fits IN into 300x300, stores at q70
//   pixhold-bench-tool draw STORED.jpg                      decodes and draws into 300x300
//   pixhold-bench-tool preview IN                           reads the dialog's preview of IN
//   pixhold-bench-tool select-load IN OUT.jpg               previews IN, then fits and stores it,
//                                                           as choosing it in the dialog does
//   pixhold-bench-tool expect-error COMMAND ARGS...         succeeds when COMMAND is refused
//   pixhold-bench-tool table-fill ROWS                      adds rows of pictures to jpegpic
//   pixhold-bench-tool table-open                           opens the picture table
//   pixhold-bench-tool table-walk                           opens it, then First and Next
//                                                           through every record, each picture
//                                                           decoded and drawn; prints the
//                                                           median and worst step
//   pixhold-bench-tool idle                                 start-up alone, to subtract
//   pixhold-bench-tool table-steps                          reads steps from stdin, one a line
//                                                           (connect, open, edit-post,
//                                                           picture-post, insert-post, delete,
//                                                           refresh), runs each and answers
//                                                           "MS PEAK-RSS-KB" for bench/slow-link
// The table commands use the program's data source "mysql_test" (ODBCINI names its file).
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <memory>
#include <vector>

#include <sys/resource.h>

#include <iostream>
#include <string>

#include "base/exception.h"
#include "benchtable.h"
#include "dataset/adoquery.h"
#include "dataset/field.h"
#include "odbc/odbcconnection.h"
#include "picture/fitpicturetojpeg.h"
#include "picture/jpegencode.h"
#include "picture/jpegimage.h"
#include "picture/reducedpicture.h"
#include "testphoto.h"

namespace {

constexpr int kBox = 300;
constexpr int kStoredQuality = 70;

int Usage() {
  std::fputs(
      "usage: pixhold-bench-tool photo WIDTH HEIGHT QUALITY OUT | fit IN OUT | draw STORED | "
      "preview IN | select-load IN OUT | expect-error COMMAND ARGS... | table-fill ROWS | "
      "table-open | table-walk | table-steps | idle\n",
      stderr);
  return 2;
}

bool WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// What the display does for each record that becomes current: decode its picture and draw it
// into the area.
void DrawCurrent(TADOQuery& table, QImage& area) {
  TJPEGImage picture;
  picture.LoadFromBytes(table.FieldByName(QStringLiteral("Pic")).AsBytes());
  QPainter painter(&area);
  painter.fillRect(area.rect(), Qt::white);
  picture.Draw(painter, area.rect());
}

// Each step from First through the last Next, timed with its drawing.
int WalkTable() {
  using Clock = std::chrono::steady_clock;
  TADOQuery table(QStringLiteral("ADOTAble1"));
  table.SetSQL(QString::fromLatin1(BenchTable::kSql));
  table.SetConnectionString(BenchTable::ConnectionStringOf(QStringLiteral("mysql_test")));
  QImage area(kBox, kBox, QImage::Format_RGB32);
  table.AfterScroll = [&area](TADOQuery& sender) { DrawCurrent(sender, area); };
  table.Open();
  std::vector<double> steps;
  auto started = Clock::now();
  table.First();
  do {
    const auto done = Clock::now();
    steps.push_back(std::chrono::duration<double, std::milli>(done - started).count());
    started = Clock::now();
    table.Next();
  } while (!table.Eof());
  std::sort(steps.begin(), steps.end());
  std::printf("%d rows, step median %.3f ms, worst %.3f ms\n", table.RecordCount(),
              steps[steps.size() / 2], steps.back());
  return 0;
}

// One step of bench/slow-link on the open table (open and connect make their own); false for a
// step it does not know.
bool RunTableStep(const std::string& step, std::unique_ptr<TADOQuery>& table, int& serial) {
  const QString connectionString = BenchTable::ConnectionStringOf(QStringLiteral("mysql_test"));
  const auto name = [&] { return QStringLiteral("step%1").arg(++serial); };
  if (step == "connect") {
    OdbcConnection connection(QStringLiteral("DSN=mysql_test"));
  } else if (step == "open") {
    table = std::make_unique<TADOQuery>(QStringLiteral("ADOTAble1"));
    table->SetSQL(QString::fromLatin1(BenchTable::kSql));
    table->SetConnectionString(connectionString);
    table->Open();
  } else if (step == "edit-post") {
    table->Edit();
    table->FieldByName(QStringLiteral("PicName")).SetAsString(name());
    table->Post();
  } else if (step == "picture-post") {
    table->Edit();
    table->FieldByName(QStringLiteral("Pic")).SetAsBytes(BenchTable::Picture(serial++));
    table->Post();
  } else if (step == "insert-post") {
    table->Insert();
    table->FieldByName(QStringLiteral("PicName")).SetAsString(name());
    table->Post();
  } else if (step == "delete") {
    table->Delete();
  } else if (step == "refresh") {
    table->Refresh();
  } else {
    return false;
  }
  return true;
}

// Steps named on stdin, each answered on stdout with its wall time and the peak memory so far,
// so that the caller can read its own counters between them.
int TableSteps() {
  using Clock = std::chrono::steady_clock;
  std::unique_ptr<TADOQuery> table;
  int serial = 0;
  std::string step;
  while (std::getline(std::cin, step)) {
    const auto started = Clock::now();
    if (!RunTableStep(step, table, serial)) return Usage();
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
    rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%.1f %ld\n", ms, usage.ru_maxrss);
    std::fflush(stdout);
  }
  return 0;
}

int Fit(const QString& in, const QString& out) {
  TJPEGImage fitted = FitPictureToJpeg(in, kBox, kBox, kStoredQuality);
  return WriteFile(out, fitted.SaveToBytes()) ? 0 : 1;
}

int Run(const QStringList& args) {
  if (args.size() == 5 && args[0] == "photo") {
    const QImage photo = MakeTestPhoto(args[1].toInt(), args[2].toInt());
    return WriteFile(args[4], EncodeJpeg(photo, args[3].toInt())) ? 0 : 1;
  }
  if (args.size() == 3 && args[0] == "fit") return Fit(args[1], args[2]);
  if (args.size() == 2 && args[0] == "preview") {
    return ReadReducedPicture(args[1], ReducedPicture::kDialogSide).image.isNull() ? 1 : 0;
  }
  if (args.size() == 3 && args[0] == "select-load") {
    if (ReadReducedPicture(args[1], ReducedPicture::kDialogSide).image.isNull()) return 1;
    return Fit(args[1], args[2]);
  }
  if (args.size() > 1 && args[0] == "expect-error") {
    try {
      (void)Run(args.mid(1));
    } catch (const Exception& error) {
      std::printf("refused: %s\n", error.what());
      return 0;
    }
    return 1;
  }
  if (args.size() == 2 && args[0] == "draw") {
    TJPEGImage stored;
    stored.LoadFromFile(args[1]);
    QImage area(kBox, kBox, QImage::Format_RGB32);
    QPainter painter(&area);
    stored.Draw(painter, area.rect());
    return 0;
  }
  if (args.size() == 2 && args[0] == "table-fill") {
    BenchTable::Fill(QStringLiteral("mysql_test"), args[1].toInt());
    return 0;
  }
  if (args.size() == 1 && args[0] == "table-open") {
    TADOQuery table(QStringLiteral("ADOTAble1"));
    table.SetSQL(QString::fromLatin1(BenchTable::kSql));
    table.SetConnectionString(BenchTable::ConnectionStringOf(QStringLiteral("mysql_test")));
    table.Open();
    std::printf("%d rows\n", table.RecordCount());
    return 0;
  }
  if (args.size() == 1 && args[0] == "table-walk") return WalkTable();
  if (args.size() == 1 && args[0] == "table-steps") return TableSteps();
  if (args.size() == 1 && args[0] == "idle") return 0;
  return Usage();
}

}  // namespace

int main(int argc, char** argv) {
  QStringList args;
  for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
  try {
    return Run(args);
  } catch (const Exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
  }
  return 1;
}
