#include "picturearea/image.h"

#include <QMetaObject>
#include <QPainter>

#include <exception>

#include "base/exceptionsink.h"

TImage::TImage(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);  // every pixel is painted below
  resize(kSize, kSize);
  DescribeGraphic();
}

TImage::~TImage() = default;

TJPEGImage* TImage::Graphic() { return graphic_ ? &*graphic_ : nullptr; }

void TImage::SetGraphic(TJPEGImage graphic) {
  graphic_ = std::move(graphic);
  DescribeGraphic();
  update();
}

void TImage::ClearGraphic() {
  graphic_.reset();
  DescribeGraphic();
  update();
}

void TImage::DescribeGraphic() {
  setAccessibleDescription(
      graphic_ ? QStringLiteral("%1 by %2 pixels").arg(graphic_->Width()).arg(graphic_->Height())
               : QStringLiteral("No picture"));
}

void TImage::paintEvent(QPaintEvent* /*event*/) {
  Guarded([this] { Paint(); });
}

void TImage::Paint() {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Window));
  if (!graphic_) return;
  painter.setClipRect(rect());
  try {
    graphic_->Draw(painter, QRect(0, 0, graphic_->Width(), graphic_->Height()));
  } catch (...) {
    // The decoder fails once; the graphic then holds an empty bitmap and draws nothing. The
    // error box must not open inside a paint event, so the report waits for the loop.
    const std::exception_ptr error = std::current_exception();
    QMetaObject::invokeMethod(
        this, [error] { ReportException(error); }, Qt::QueuedConnection);
  }
}
