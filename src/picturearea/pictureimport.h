#pragma once

#include <QStringList>

class QWidget;
class TADOQuery;
class TImage;

// Imports picture files, each into a record of its own. The pending change is posted first;
// then, file by file in name order, a record is inserted, named after the file (without
// folder and extension, cut to the name field's size), given the file's picture as the load
// command gives it, shown, and posted. A file that cannot be fitted is left out (its insert
// cancelled); a failed post stops the import with that record still being inserted. Fits run
// on worker threads a few files ahead of the posts, which stay on this thread in file order;
// the window keeps painting. After half a second a progress dialog shows the count and the
// current file, and its Cancel stops after the current record. The files not imported are
// reported in one failure at the end, each with its reason; a table that cannot take records
// fails as the load command does.
void ImportPictures(const QStringList& files, TADOQuery& table, TImage& image,
                    QWidget* parent = nullptr);

// The text of that one failure; the names of the files as given.
struct NotImportedFile {
  QString file;
  QString reason;
};
[[nodiscard]] QString NotImportedReport(const QList<NotImportedFile>& files, qsizetype total);
