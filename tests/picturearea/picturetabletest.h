#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

#include "picturearea/currentpicturedisplay.h"
#include "picturearea/image.h"
#include "tabletest.h"

// The picture table with the current picture display bound to its AfterScroll and redrawn after
// Cancel, as the window wires it, over records whose pictures the test gives.
class PictureTableTest : public TableTest {
 protected:
  void SetUp() override {
    TableTest::SetUp();
    if (IsSkipped()) return;
    table->AfterScroll = [this](TADOQuery& sender) { ShowCurrentPicture(sender, image); };
    afterCancel.emplace(*table, image);
  }

  void TearDown() override {
    afterCancel.reset();
    TableTest::TearDown();
  }

  // The shown picture, or a null image when the area is empty.
  QImage ShownBitmap() {
    TJPEGImage* graphic = image.Graphic();
    return graphic ? graphic->Bitmap() : QImage();
  }

  TImage image;
  std::optional<StoredPictureAfterCancel> afterCancel;
};
