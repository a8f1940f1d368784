#pragma once

#include <QWidget>

#include <array>
#include <memory>

#include "controls/navigatorbuttonkind.h"

class TDataSource;
class NavigatorButton;

// The record navigator bar: ten buttons that move through the table bound to its data source
// and insert, delete, edit, post, cancel and refresh its records.
//
// The bar is no tab stop; code may give it the focus (setFocus), and while it has the focus
// Left and Right move its focused button and Space clicks that button.
class TDBNavigator : public QWidget {
  Q_OBJECT

 public:
  static inline const QString kDeleteQuestion = QStringLiteral("Delete record?");

  explicit TDBNavigator(QWidget* parent = nullptr);
  ~TDBNavigator() override;

  void SetDataSource(TDataSource* source);
  [[nodiscard]] TDataSource* DataSource() const;

  // Runs a button's action as a click does (nothing while the table is closed).
  void BtnClick(NavigatorButtonKind button);
  [[nodiscard]] NavigatorButtonKind FocusedButton() const;

  [[nodiscard]] QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  class Link;

  void UpdateButtons();
  void SetFocusedButton(int index);
  void ShowFocusMark();
  void OnRepeated(NavigatorButton* button);

  std::unique_ptr<Link> link_;
  std::array<NavigatorButton*, kNavigatorButtonCount> buttons_{};
  int focused_ = 0;
};
