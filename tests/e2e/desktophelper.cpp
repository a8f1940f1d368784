// A second program on the test display, doing what a file manager or an image editor does
// with the program under test:
//   desktophelper drag FILE          a window "Drag source" that drags FILE as a file URL
//                                    when pressed; prints the drop's outcome, ends soon
//   desktophelper offer-image FILE   puts the picture in FILE on the clipboard, prints
//                                    "offered" and keeps owning the clipboard until killed
//   desktophelper take MIME FILE     writes the clipboard's data of that type into FILE
#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QMouseEvent>
#include <QTextStream>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <cstdio>

namespace {

class DragSource : public QWidget {
 public:
  explicit DragSource(QString file) : file_(std::move(file)) {
    setWindowTitle(QStringLiteral("Drag source"));
    setGeometry(0, 0, 120, 120);
  }

 protected:
  void mousePressEvent(QMouseEvent* /*event*/) override {
    auto* drag = new QDrag(this);
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(file_)});
    drag->setMimeData(data);
    const Qt::DropAction action = drag->exec(Qt::CopyAction);
    std::printf("%s\n", action == Qt::CopyAction ? "dropped" : "refused");
    std::fflush(stdout);
    // The target fetches the dropped data from this program after the drop: stay a while.
    QTimer::singleShot(5000, qApp, &QApplication::quit);
  }

 private:
  QString file_;
};

int Fail(const char* why) {
  std::fprintf(stderr, "desktophelper: %s\n", why);
  return 2;
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  const QStringList arguments = QApplication::arguments().mid(1);
  const QString command = arguments.value(0);
  if (command == QLatin1String("drag") && arguments.size() == 2) {
    DragSource source(arguments[1]);
    source.show();
    return QApplication::exec();
  }
  if (command == QLatin1String("offer-image") && arguments.size() == 2) {
    const QImage picture(arguments[1]);
    if (picture.isNull()) return Fail("cannot read the picture");
    QApplication::clipboard()->setImage(picture);
    std::printf("offered\n");
    std::fflush(stdout);
    return QApplication::exec();
  }
  if (command == QLatin1String("take") && arguments.size() == 3) {
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (data == nullptr || !data->hasFormat(arguments[1])) return Fail("no such data");
    QFile out(arguments[2]);
    if (!out.open(QIODevice::WriteOnly) || out.write(data->data(arguments[1])) < 0) {
      return Fail("cannot write the file");
    }
    return 0;
  }
  return Fail("usage: drag FILE | offer-image FILE | take MIME FILE");
}
