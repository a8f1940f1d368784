/*
 * Shows a picked file as a reduced picture, decoded on a worker thread. ShowFile records the path,
 * stops the previous request, and either presents an empty picture at once or starts Read in the
 * pool. The watcher's finished signal brings the result back to the widget's thread, where Present
 * takes it if its path is still path_. Present replaces picture_, the caption and the button's
 * state together, so Paint and OpenLarger work from one image without touching the file again.
 */
#include "picturearea/picturepreview.h"

#include <QDialog>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <utility>

#include "base/exceptionsink.h"
#include "picture/picturekind.h"
#include "picture/previewpicture.h"

const QString PicturePreview::kNoPictureCaption = QStringLiteral("Picture:");
const QString PicturePreview::kNoPictureText = QStringLiteral("(None)");
const QString PicturePreview::kPreviewTitle = QStringLiteral("Preview");

namespace {

constexpr int kPanelWidth = 180;
// Paint starts this far down, which leaves the caption row free.
constexpr int kPictureTop = 24;

}  // namespace

QString PicturePreview::SizeCaption(QSize size) {
  return QStringLiteral(" (%1x%2)").arg(size.width()).arg(size.height());
}

// Runs on the pool's thread, so it works only on its arguments and touches no widget state. The
// path travels back with the result because Present needs it to recognise a stale one.
PicturePreview::Picture PicturePreview::Read(const QString& path, std::stop_token stop) {
  Picture picture{path, {}, {}};
  if (stop.stop_requested()) return picture;  // replaced while it waited for the thread
  try {
    PreviewPicture read = ReadPreviewPicture(path, PreviewPicture::kDialogSide, std::move(stop));
    picture.image = std::move(read.image);
    picture.size = read.size;
  } catch (...) {
    picture.image = QImage();  // a file that cannot be read shows as no picture
  }
  // isEmpty() holds when either side is 0 or less, so a size of 640x0 counts as no picture and the
  // image is dropped with it.
  if (picture.image.isNull() || picture.size.isEmpty()) picture = Picture{path, {}, {}};
  return picture;
}

PicturePreview::PicturePreview(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("PicturePreview"));
  readers_.setMaxThreadCount(1);
  setMinimumWidth(kPanelWidth);
  caption_ = new QLabel(kNoPictureCaption, this);
  caption_->setTextFormat(Qt::PlainText);
  previewButton_ = new QToolButton(this);
  previewButton_->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
  previewButton_->setToolTip(kPreviewTitle);
  previewButton_->setAccessibleName(kPreviewTitle);
  previewButton_->setEnabled(false);
  auto* top = new QHBoxLayout;
  top->setContentsMargins(0, 0, 0, 0);
  top->addWidget(caption_, 1);
  top->addWidget(previewButton_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 0, 0, 0);
  layout->addLayout(top);
  // The stretch pushes the caption row to the top; the space below has no child widget and is
  // painted by Paint.
  layout->addStretch(1);
  connect(previewButton_, &QToolButton::clicked, this,
          [this] { Guarded([this] { OpenLarger(); }); });
  connect(&reader_, &QFutureWatcher<Picture>::finished, this, [this] {
    Guarded([this] {
      // A future can finish without a result, for instance when cancelled, and result() needs one.
      if (reader_.future().resultCount() > 0) Present(reader_.result());
    });
  });
}

// The pool then waits for the running read, which stops at its next piece; its result is
// dropped with the watcher.
PicturePreview::~PicturePreview() { request_.request_stop(); }

void PicturePreview::ShowFile(const QString& path) {
  path_ = path;
  request_.request_stop();
  // A stop_source cannot be reset once stopped, so each request gets a new one; tokens already
  // handed out stay tied to the old one.
  request_ = std::stop_source();
  if (path.isEmpty() || PictureKindOf(path) == PictureKind::None || databaseFiles_.Holds(path)) {
    Present(Picture{path, {}, {}});
    return;
  }
  reading_ = true;
  // A replaced request still queued ends at once, since its stop is already requested.
  reader_.setFuture(
      QtConcurrent::run(&readers_, &PicturePreview::Read, path, request_.get_token()));
}

void PicturePreview::SetDatabaseFiles(DatabaseFiles files) { databaseFiles_ = std::move(files); }

// After ShowFile("a.jpg") and ShowFile("b.jpg"), a late result for a.jpg differs from path_ and
// returns first, so reading_ stays true until b.jpg arrives.
void PicturePreview::Present(const Picture& picture) {
  if (picture.path != path_) return;  // an older read that finished late
  reading_ = false;
  picture_ = picture;
  const bool shown = !picture_.image.isNull();
  caption_->setText(shown ? SizeCaption(picture_.size) : kNoPictureCaption);
  previewButton_->setEnabled(shown);
  update();
  emit Shown();
}

QString PicturePreview::Caption() const { return caption_->text(); }

// The reference follows picture_: its content changes with the next Present, so a caller that
// wants to keep this picture copies the QImage.
const QImage& PicturePreview::Image() const { return picture_.image; }

bool PicturePreview::Reading() const { return reading_; }

QToolButton* PicturePreview::PreviewButton() const { return previewButton_; }

void PicturePreview::paintEvent(QPaintEvent* /*event*/) {
  Guarded([this] { Paint(); });
}

void PicturePreview::Paint() {
  QPainter painter(this);
  const QRect area = rect().adjusted(4, kPictureTop, 0, 0);
  if (picture_.image.isNull()) {
    painter.drawText(area, Qt::AlignCenter, kNoPictureText);
    return;
  }
  // In a 180x300 panel the area is 176x276, so a 640x480 image becomes 176x132, with 72 pixels
  // free above and below. A small image is enlarged the same way.
  QRect target(QPoint(), picture_.image.size().scaled(area.size(), Qt::KeepAspectRatio));
  target.moveCenter(area.center());
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(target, picture_.image);
}

void PicturePreview::OpenLarger() {
  if (picture_.image.isNull()) return;
  QDialog window(this);
  window.setWindowTitle(kPreviewTitle);
  auto* picture = new QLabel(&window);
  // The label keeps its own pixmap, so a Present during exec() leaves the open window as it is.
  picture->setPixmap(QPixmap::fromImage(picture_.image));
  picture->setAlignment(Qt::AlignCenter);
  auto* layout = new QVBoxLayout(&window);
  layout->addWidget(picture);
  window.exec();  // Esc closes it
}
