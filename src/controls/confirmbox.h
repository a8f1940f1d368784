#pragma once

#include <QMessageBox>

// A modal question with "OK" (the default) and "Cancel" (also Escape and closing the box),
// titled "Confirm" and centred on the screen of its owner rather than over the owner.
class ConfirmBox : public QMessageBox {
  Q_OBJECT

 public:
  static inline const QString kTitle = QStringLiteral("Confirm");

  ConfirmBox(const QString& question, QWidget* owner);

  // Shows the question and waits; true only when "OK" was chosen.
  [[nodiscard]] static bool Ask(const QString& question, QWidget* owner);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* owner_;
};
