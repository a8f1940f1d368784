#pragma once

#include <QWidget>

#include <memory>
#include <vector>

class QLabel;
class QScrollArea;
class StoredPictureAfterCancel;
class TADOQuery;
class TBitBtn;
class TDataSource;
class TDBEdit;
class TDBNavigator;
class TImage;
class TOpenPictureDialog;

// The main window. Its window description is the fixed set-up of the window and of each
// component: captions, places and sizes at 96 pixels per inch, tab order, the table's
// connection string and query, the dialog's filter (the constants at the top of form1.cpp).
// The constructor makes the components from it (the picture table stays closed); they live as
// long as the window. Its behaviour lies in the three handlers, and in the picture commands
// (drop, paste, copy, save, import) and the browse commands (find, go to, pictures) it sets up.
class TForm1 : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kLeft = 239;
  static constexpr int kTop = 237;
  static constexpr int kWidth = 478;  // outer size, frame included
  static constexpr int kHeight = 483;
  // The client size when the window system draws no frame: the outer size less the classic
  // 4-pixel borders and 19-pixel caption.
  static constexpr int kUnframedClientWidth = 470;
  static constexpr int kUnframedClientHeight = 456;

  explicit TForm1(QWidget* parent = nullptr);
  ~TForm1() override;

  // Members in the description's order; each is owned by the window.
  std::unique_ptr<TDataSource> DataSource1;
  TDBNavigator* DBNavigator1 = nullptr;
  TDBEdit* DBEdit1 = nullptr;
  TImage* Image1 = nullptr;
  TBitBtn* BitBtn1 = nullptr;
  QLabel* Label1 = nullptr;
  std::unique_ptr<TOpenPictureDialog> Dlg;
  std::unique_ptr<TADOQuery> ADOTAble1;

  // Handlers.
  void FormShow(QObject* sender);
  void Table1AfterScroll(TADOQuery& sender);
  void BitBtn1Click(QObject* sender);

  // The controls in tab order, tab stops or not.
  [[nodiscard]] std::vector<QWidget*> TabOrder() const;
  // Where the description's layout is scaled by (1 on a 96-dpi screen).
  [[nodiscard]] double LayoutScale() const;

 protected:
  bool event(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ReadDescription();
  void PlaceControls(QWidget* client);
  void FitOuterSizeToFrame();
  void SelectNext(QWidget* from, bool forward);

  QScrollArea* scrollArea_ = nullptr;
  std::unique_ptr<StoredPictureAfterCancel> pictureAfterCancel_;
  double layoutScale_ = 1.0;
  bool frameFitted_ = false;
};

// The one main window; set as soon as the window object exists.
extern TForm1* Form1;
