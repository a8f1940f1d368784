/*
 * Raises errors into ShowErrorBox and checks what the user would see, plus the state of mouse,
 * buttons and focus afterwards. A BoxRecorder has to exist before the call, because its timer is
 * what closes the modal box.
 */
#include "app/errorbox.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "qtprinters.h"

#include <stdexcept>

#include "base/exception.h"
#include "boxrecorder.h"

namespace {

// Wraps a copy of the error in the exception_ptr that ShowErrorBox takes, keeping its concrete
// type without a throw and catch in each test.
std::exception_ptr Raised(auto error) { return std::make_exception_ptr(error); }

TEST(ErrorBox, ShowsTheMessageWithThePeriodRuleTitledWithTheApplicationTitle) {
  BoxRecorder recorder;
  ShowErrorBox(Raised(Exception("ADOTAble1: Field 'PIC' not found")), "Pixhold");
  ShowErrorBox(Raised(std::runtime_error("bad things")), "Pixhold");
  // Markup in a message has to appear literally, hence the check for plain text format below.
  ShowErrorBox(Raised(Exception("<b>not markup</b>")), "Pixhold");

  const auto& boxes = recorder.Boxes();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].title, "Pixhold");
  EXPECT_EQ(boxes[0].text, "ADOTAble1: Field 'PIC' not found.");
  EXPECT_EQ(boxes[0].icon, QMessageBox::Critical);
  EXPECT_EQ(boxes[0].buttonCount, 1);
  EXPECT_TRUE(boxes[0].okButton);
  EXPECT_EQ(boxes[0].modality, Qt::ApplicationModal);
  EXPECT_EQ(boxes[1].text, "bad things.");
  EXPECT_EQ(boxes[2].text, "<b>not markup</b>.");
  EXPECT_EQ(boxes[2].format, Qt::PlainText);
}

TEST(ErrorBox, SilentAbortShowsNothing) {
  BoxRecorder recorder;
  ShowErrorBox(Raised(EAbort()), "Pixhold");
  EXPECT_TRUE(recorder.Boxes().empty());
}

TEST(ErrorBox, EmptyMessageGivesAnEmptyBox) {
  BoxRecorder recorder;
  ShowErrorBox(Raised(Exception("")), "Pixhold");
  ASSERT_EQ(recorder.Boxes().size(), 1u);
  EXPECT_EQ(recorder.Boxes()[0].text, "");
}

TEST(ErrorBox, StopsAHeldButtonAndGivesTheFocusBack) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* edit = new QLineEdit;
  auto* repeating = new QPushButton("Next");
  layout->addWidget(edit);
  layout->addWidget(repeating);
  repeating->setAutoRepeat(true);
  window.show();
  QApplication::setActiveWindow(&window);
  edit->setFocus();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  repeating->grabMouse();
  repeating->setDown(true);

  // Held down after the box, with the same delay and interval: once it has repeated a few
  // times, the stopped button would have too.
  auto* witness = new QPushButton("Witness");
  layout->addWidget(witness);
  witness->setAutoRepeat(true);
  // The silent abort is included because the held button must be released even when no box
  // appears.
  for (auto error : {Raised(EAbort()), Raised(Exception("Key violation"))}) {
    repeating->grabMouse();
    repeating->setDown(true);  // held: it would repeat its click
    // Created after the button is pressed, so it counts just the clicks that come while and after
    // the error is handled.
    QSignalSpy repeats(repeating, &QPushButton::clicked);
    BoxRecorder recorder;
    ShowErrorBox(error, "Pixhold");
    EXPECT_FALSE(repeating->isDown());
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    QSignalSpy witnessed(witness, &QPushButton::clicked);
    witness->setDown(true);
    // Three repeats of the witness show that enough time has passed for the other button to have
    // repeated too; 20 seconds is merely the upper limit.
    EXPECT_TRUE(QTest::qWaitFor([&] { return witnessed.count() >= 3; }, 20000));
    witness->setDown(false);
    EXPECT_EQ(repeats.count(), 0);
  }
  // Polls, since the focus may return only after further window events have been handled.
  EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == edit; }));
}

}  // namespace
