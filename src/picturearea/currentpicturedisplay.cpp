#include "currentpicturedisplay.h"

#include <QByteArray>

#include "adoquery.h"
#include "field.h"
#include "image.h"
#include "picturefilereader.h"
#include "scratchpicturefile.h"

void ShowCurrentPicture(TADOQuery& table, TImage& image) {
  if (!table.Active()) {
    image.ClearGraphic();
    return;
  }
  // Read as a zero-terminated text: a first byte 0 counts as empty.
  const QByteArray value = table.FieldByName(QStringLiteral("PIC")).AsBytes();
  if (value.isEmpty() || value.at(0) == '\0') {
    image.ClearGraphic();
    return;
  }
  const ScratchPictureFile scratch(table.FieldByName(QStringLiteral("Pic")).AsBytes());
  // Loaded whole before the area changes, so a rejected stream leaves the old picture.
  image.SetGraphic(LoadPictureFile(scratch.Path()));
}
