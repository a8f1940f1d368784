#pragma once

#include <QImage>
#include <QPushButton>

// A push button with a picture beside its caption. The glyph holds NumGlyphs images side by
// side: the first is drawn while the button is enabled, the second while it is disabled. In
// each image the colour of its bottom-left pixel is transparent. Picture and caption are
// centred together, the picture left of the caption with Spacing pixels between them.
class TBitBtn : public QPushButton {
  Q_OBJECT

 public:
  static constexpr int kSpacing = 4;

  explicit TBitBtn(QWidget* parent = nullptr);
  ~TBitBtn() override;

  void SetGlyph(const QImage& glyph);
  void SetNumGlyphs(int count);
  [[nodiscard]] int NumGlyphs() const;

  // The image drawn in the given state, transparency applied; on the disabled image white
  // shows in the button highlight colour.
  [[nodiscard]] QImage DrawnGlyph(bool enabled) const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void Paint();

  QImage glyph_;
  int numGlyphs_ = 1;
};
