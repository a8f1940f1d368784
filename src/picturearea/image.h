#pragma once

#include <QWidget>

#include <optional>

#include "picture/jpegimage.h"
#include "picture/picturerecord.h"

// The image area: shows its picture, nothing or one JPEG graphic, at the graphic's own size
// from the top-left corner, cut at the area's edges; the rest shows the window colour. The
// picture owns its graphic and frees it when it is replaced or cleared. Its accessible
// description says what it shows: "No picture", or the graphic's size ("300 by 300 pixels").
class TImage : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kSize = kRecordPictureSide;

  explicit TImage(QWidget* parent = nullptr);
  ~TImage() override;

  [[nodiscard]] TJPEGImage* Graphic();  // nullptr while the picture is empty
  void SetGraphic(TJPEGImage graphic);  // replaces the old graphic and repaints once
  void ClearGraphic();                  // the area shows the window colour again

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void Paint();
  void DescribeGraphic();

  std::optional<TJPEGImage> graphic_;
};
