#pragma once

#include <QString>

// The texts the picture table raises for its own rules; they go after its name (see
// DataSetError()). Those of the storage under it are in sql/storagemessages.h.
namespace DataSetMessages {

inline const QString kClosed = QStringLiteral("Cannot perform this operation on a closed dataset");
inline const QString kNotEditing = QStringLiteral("Dataset not in edit or insert mode");
inline const QString kReadOnly = QStringLiteral("Cannot modify a read-only dataset");
inline const QString kStoring =
    QStringLiteral("Cannot perform this operation while the dataset stores a record");
inline const QString kEmpty = QStringLiteral("Cannot perform this operation on an empty dataset");

[[nodiscard]] inline QString FieldNotFound(const QString& name) {
  return QStringLiteral("Field '%1' not found").arg(name);
}
[[nodiscard]] inline QString FieldReadOnly(const QString& name) {
  return QStringLiteral("Field '%1' cannot be modified").arg(name);
}

// The layout of the result changed between open and refresh.
inline const QString kLayoutChanged =
    QStringLiteral("The columns of the query changed since the table was opened");

}  // namespace DataSetMessages
