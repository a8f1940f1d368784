#pragma once

#include <QKeySequence>
#include <QObject>

class FindRecordWindow;
class GoToRecordBox;
class PicturesWindow;
class QMenu;
class QWidget;
class TDataSource;

// The ways to a record besides the navigator bar, set up on the main window: "Find record"
// (Ctrl+F; F3 and Shift+F3 find again once a search is set), "Go to record" (Ctrl+G) and the
// "Pictures" window (Ctrl+T), from every window of the program. The windows are made on first use
// and live as long as the main window; each moves the table only through its own operations.
// Failures go to the error box.
class BrowseCommands : public QObject {
  Q_OBJECT

 public:
  static constexpr const char* kFindText = "Find record…";
  static constexpr const char* kGoToText = "Go to record…";
  static inline const QKeySequence kFindKeys{Qt::CTRL | Qt::Key_F};
  static inline const QKeySequence kGoToKeys{Qt::CTRL | Qt::Key_G};
  static constexpr const char* kPicturesText = "Pictures";
  static inline const QKeySequence kPicturesKeys{Qt::CTRL | Qt::Key_T};

  BrowseCommands(QWidget& window, TDataSource& source);
  ~BrowseCommands() override;

  void FindRecord();             // shows the find window
  void FindAgain(bool forward);  // the find window's search again, or the window without one
  void GoToRecord();             // shows the go-to box
  void ShowPictures();           // shows the pictures window

  // Adds the commands to a context menu (the picture area's).
  void AddMenuEntries(QMenu& menu);

  // The windows, made on first use.
  [[nodiscard]] FindRecordWindow& FindWindow();
  [[nodiscard]] GoToRecordBox& GoToBox();
  [[nodiscard]] PicturesWindow& Pictures();

 private:
  QWidget& window_;
  TDataSource& source_;
  FindRecordWindow* findWindow_ = nullptr;
  GoToRecordBox* goToBox_ = nullptr;
  PicturesWindow* pictures_ = nullptr;
};
