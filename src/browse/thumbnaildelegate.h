#pragma once

#include <QStyledItemDelegate>

// Draws one thumbnail: a square frame of the thumbnail side with the picture centred in it (an
// empty frame for a record without a picture, a broken-picture mark for one that cannot be
// decoded), the record's name under it, the current record highlighted (filled) and the
// keyboard focus marked apart from it (a dashed outline, whatever the style).
class ThumbnailDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  static constexpr int kMargin = 4;
  static constexpr int kFocusMarkWidth = 2;

  explicit ThumbnailDelegate(QObject* parent = nullptr) : QStyledItemDelegate(parent) {}

  void SetSide(int side) { side_ = side; }
  // The cell of one thumbnail with its name, for a font.
  [[nodiscard]] QSize CellSize(const QFontMetrics& metrics) const;

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem& option,
                               const QModelIndex& index) const override;

 private:
  static void DrawFocusMark(QPainter& painter, const QRect& cell, const QPalette& colours,
                            bool current);

  int side_ = 100;
};
