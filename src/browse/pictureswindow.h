#pragma once

#include <QWidget>

class TDataSource;
class ThumbnailModel;
class ThumbnailView;

// The "Pictures" window: every record of the picture table as a thumbnail with its name, in
// table order, in a grid that fills the window. The current record is highlighted and kept in
// view; choosing a thumbnail (a click, or Enter on the focused one) makes its record current
// through the table's own move, so the main window shows it too. Ctrl+plus and Ctrl+minus
// step the thumbnail size through kSides. Closing it changes nothing in the table, and it
// keeps nothing between runs. A failing move (the automatic Post) goes to the error box.
class PicturesWindow : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kSides[] = {75, 100, 150};
  static constexpr int kFirstSide = 100;

  PicturesWindow(TDataSource& source, QWidget* parent);
  ~PicturesWindow() override;

  // Shows the window in front, the current record's thumbnail focused and in view.
  void Open();
  void SetSide(int side);
  [[nodiscard]] int Side() const;
  void Larger();
  void Smaller();

  [[nodiscard]] ThumbnailModel& Model() const { return *model_; }
  [[nodiscard]] ThumbnailView& View() const { return *view_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void Choose(int row);
  void ShowCurrent(int row);

  ThumbnailModel* model_ = nullptr;
  ThumbnailView* view_ = nullptr;
};
