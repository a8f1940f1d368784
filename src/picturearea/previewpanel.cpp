/*
 * Takes a file from path to painted picture across two threads. On the widget's thread ShowFile
 * sets path_, stops the earlier request and starts Read in the pool; Read uses only its arguments
 * and returns a ReadResult tagged with its path. The watcher's signal returns control to the
 * widget's thread, where Present compares that tag with path_, then replaces shown_, caption and
 * button state and asks for a repaint. Paint and OpenLarger draw from shown_ without reading the
 * file.
 */
#include "picturearea/previewpanel.h"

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

const QString PreviewPanel::kNoPictureCaption = QStringLiteral("Picture:");
const QString PreviewPanel::kNoPictureText = QStringLiteral("(None)");
const QString PreviewPanel::kPreviewTitle = QStringLiteral("Preview");

namespace {

constexpr int kPanelWidth = 180;
// Height kept for the caption row, which Paint leaves out of the picture's area.
constexpr int kPictureTop = 24;

}  // namespace

QString PreviewPanel::SizeCaption(QSize size) {
  return QStringLiteral(" (%1x%2)").arg(size.width()).arg(size.height());
}

// A failed read still returns its path with the empty picture; without it Present would drop the
// result and Reading() would stay true.
PreviewPanel::ReadResult PreviewPanel::Read(const QString& path, std::stop_token stop) {
  ReadResult result{path, {}};
  if (stop.stop_requested()) return result;  // replaced while it waited for the thread
  try {
    result.picture = ReadReducedPicture(path, ReducedPicture::kDialogSide, std::move(stop));
  } catch (...) {
    result.picture = {};  // a file that cannot be read shows as no picture
  }
  // Image and size are emptied together, so an image with a size of 0x480 is not shown under a
  // caption that makes no sense.
  if (result.picture.image.isNull() || result.picture.size.isEmpty()) result.picture = {};
  return result;
}

PreviewPanel::PreviewPanel(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("PreviewPanel"));
  // A QThreadPool otherwise sizes itself by the processor's cores; a limit of one makes requests
  // run in turn.
  readers_.setMaxThreadCount(1);
  setMinimumWidth(kPanelWidth);
  caption_ = new QLabel(kNoPictureCaption, this);
  caption_->setTextFormat(Qt::PlainText);
  previewButton_ = new QToolButton(this);
  previewButton_->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
  previewButton_->setToolTip(kPreviewTitle);
  previewButton_->setAccessibleName(kPreviewTitle);
  // Matches the null image in shown_ until Present brings a picture.
  previewButton_->setEnabled(false);
  auto* top = new QHBoxLayout;
  top->setContentsMargins(0, 0, 0, 0);
  top->addWidget(caption_, 1);
  top->addWidget(previewButton_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 0, 0, 0);
  layout->addLayout(top);
  layout->addStretch(1);
  connect(previewButton_, &QToolButton::clicked, this,
          [this] { Guarded([this] { OpenLarger(); }); });
  connect(&reader_, &QFutureWatcher<ReadResult>::finished, this, [this] {
    Guarded([this] {
      // Asked first because a future that ended without a result gives result() nothing to return.
      if (reader_.future().resultCount() > 0) Present(reader_.result());
    });
  });
}

// The pool then waits for the running read, which stops at its next piece; its result is
// dropped with the watcher.
PreviewPanel::~PreviewPanel() { request_.request_stop(); }

void PreviewPanel::ShowFile(const QString& path) {
  path_ = path;
  // The stop goes out before the source is replaced; afterwards request_ could no longer reach the
  // old read.
  request_.request_stop();
  request_ = std::stop_source();
  if (path.isEmpty() || PictureKindOf(path) == PictureKind::None || databaseFiles_.Holds(path)) {
    // Presented within this call, so Shown is emitted before ShowFile returns; a file that is read
    // answers later, from the event loop.
    Present(ReadResult{path, {}});
    return;
  }
  reading_ = true;
  // A replaced request still queued ends at once, since its stop is already requested.
  reader_.setFuture(QtConcurrent::run(&readers_, &PreviewPanel::Read, path, request_.get_token()));
}

void PreviewPanel::SetDatabaseFiles(DatabaseFiles files) { databaseFiles_ = std::move(files); }

// Everything is settled before Shown is emitted, so a slot that calls Image() or Caption() gets
// the new file's values.
void PreviewPanel::Present(const ReadResult& result) {
  if (result.path != path_) return;  // an older read that finished late
  reading_ = false;
  shown_ = result;
  const bool shown = !shown_.picture.image.isNull();
  caption_->setText(shown ? SizeCaption(shown_.picture.size) : kNoPictureCaption);
  previewButton_->setEnabled(shown);
  // Only schedules the repaint; Paint runs later from the event loop.
  update();
  emit Shown();
}

QString PreviewPanel::Caption() const { return caption_->text(); }

// Refers into shown_, so the next accepted result changes what the caller sees.
const QImage& PreviewPanel::Image() const { return shown_.picture.image; }

bool PreviewPanel::Reading() const { return reading_; }

QToolButton* PreviewPanel::PreviewButton() const { return previewButton_; }

void PreviewPanel::paintEvent(QPaintEvent* /*event*/) {
  Guarded([this] { Paint(); });
}

void PreviewPanel::Paint() {
  QPainter painter(this);
  const QRect area = rect().adjusted(4, kPictureTop, 0, 0);
  if (shown_.picture.image.isNull()) {
    painter.drawText(area, Qt::AlignCenter, kNoPictureText);
    return;
  }
  // In a 404x324 panel the area is 400x300, so an 800x1200 image becomes 200x300: the height
  // limits it and 100 pixels stay free on each side.
  QRect target(QPoint(), shown_.picture.image.size().scaled(area.size(), Qt::KeepAspectRatio));
  target.moveCenter(area.center());
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(target, shown_.picture.image);
}

void PreviewPanel::OpenLarger() {
  if (shown_.picture.image.isNull()) return;
  QDialog window(this);
  window.setWindowTitle(kPreviewTitle);
  auto* picture = new QLabel(&window);
  // The image goes in at its own reduced size, not scaled to the panel, and the pixmap stays
  // unchanged if shown_ is replaced during exec().
  picture->setPixmap(QPixmap::fromImage(shown_.picture.image));
  picture->setAlignment(Qt::AlignCenter);
  auto* layout = new QVBoxLayout(&window);
  layout->addWidget(picture);
  window.exec();  // Esc closes it
}
