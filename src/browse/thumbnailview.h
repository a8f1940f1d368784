#pragma once

#include <QListView>

class ThumbnailDelegate;
class ThumbnailModel;

// The grid of thumbnails: it fills its width and reflows on resize, all cells of one size.
// Arrows, Home, End, Page Up and Page Down move the keyboard focus; a click, or Enter on the
// focused thumbnail, chooses that record (Chosen). The one selected row is the one the window
// selects (SelectRow): the current record's, apart from the focus. It tells the model which
// rows are in view whenever that changes.
class ThumbnailView : public QListView {
  Q_OBJECT

 public:
  ThumbnailView(ThumbnailModel& model, QWidget* parent = nullptr);

  void SetSide(int side);
  // Selects this row alone (the current record's); none for a row that is not there.
  void SelectRow(int row);
  // The rows in view now, first and last (first > last: none).
  [[nodiscard]] std::pair<int, int> RowsInView() const;

 signals:
  void Chosen(int row);

 protected:
  [[nodiscard]] QItemSelectionModel::SelectionFlags selectionCommand(
      const QModelIndex& index, const QEvent* event) const override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void rowsInserted(const QModelIndex& parent, int start, int end) override;
  void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;
  void reset() override;

 private:
  void TellRowsInView();

  ThumbnailModel& model_;
  ThumbnailDelegate* delegate_ = nullptr;
  bool tellScheduled_ = false;
};
