#include "picturearea/loadpicturecommand.h"

#include <QByteArray>
#include <QImage>

#include "base/fileerrors.h"
#include "dataset/adoblobstream.h"
#include "dataset/adoquery.h"
#include "dataset/datasetstate.h"
#include "dataset/field.h"
#include "picture/fitbitmaptojpeg.h"
#include "picture/fitpicturetojpeg.h"
#include "picturearea/image.h"
#include "picturearea/openpicturedialog.h"

namespace {

constexpr int kBoxSize = 300;
constexpr int kQuality = 70;

}  // namespace

TJPEGImage FitFileForRecord(const QString& path, const DatabaseFiles& databaseFiles) {
  if (databaseFiles.Holds(path)) throw EFOpenError(path);
  return FitPictureToJpeg(path, kBoxSize, kBoxSize, kQuality);
}

TJPEGImage FitBitmapForRecord(const QImage& bitmap) {
  return FitBitmapToJpeg(bitmap, kBoxSize, kBoxSize, kQuality);
}

void RunLoadPictureCommand(TOpenPictureDialog& dialog, TADOQuery& table, TImage& image) {
  if (!dialog.Execute(table.OpenFiles())) return;
  PutFileIntoRecord(dialog.FileName(), table, image);
}

void PutFileIntoRecord(const QString& path, TADOQuery& table, TImage& image) {
  PutPictureIntoRecord(table, image, [&] { return FitFileForRecord(path, table.OpenFiles()); });
}

void PutPictureIntoRecord(TADOQuery& table, TImage& image, const std::function<TJPEGImage()>& fit) {
  if (!IsEditing(table.State())) table.Edit();

  TADOBlobStream writer(table.FieldByName(QStringLiteral("Pic")));
  try {
    image.SetGraphic(fit());
    // The area's own copy is encoded now, at the quality it kept.
    const QByteArray bytes = image.Graphic()->SaveToBytes();
    // An empty picture (a file kind the fitting does not read) writes nothing; then the field
    // keeps its bytes instead of losing them.
    if (bytes.isEmpty()) {
      writer.Abandon();
    } else {
      writer.Write(bytes);
    }
  } catch (...) {
    writer.Abandon();
    throw;
  }
}
