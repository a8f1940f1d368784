#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <vector>

// Answers every message box that opens while it lives with OK, noting what it showed.
class BoxRecorder {
 public:
  struct Box {
    QString title;
    QString text;
    QMessageBox::Icon icon;
    QList<QAbstractButton*>::size_type buttonCount;
    bool okButton;
    Qt::TextFormat format;
    Qt::WindowModality modality;
  };

  BoxRecorder() {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr || !box->isVisible()) return;
      boxes_.push_back({box->windowTitle(), box->text(), box->icon(), box->buttons().size(),
                        box->button(QMessageBox::Ok) != nullptr, box->textFormat(),
                        box->windowModality()});
      box->button(QMessageBox::Ok) ? box->button(QMessageBox::Ok)->click() : box->reject();
    });
    timer_.start();
  }

  // Without running the event loop: safe inside a paint event.
  [[nodiscard]] std::size_t CountSoFar() const { return boxes_.size(); }

  [[nodiscard]] const std::vector<Box>& Boxes() {
    QApplication::processEvents();
    return boxes_;
  }

 private:
  QTimer timer_;
  std::vector<Box> boxes_;
};
