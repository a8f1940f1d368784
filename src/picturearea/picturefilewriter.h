#pragma once

#include <QByteArray>
#include <QString>

// Writes bytes as the whole content of the file at path, atomically: into a new temporary
// file in the same folder, which then replaces the target by a rename. A failure at any step
// removes the temporary file and leaves an existing target as it was. Raises "Cannot create
// file %s" with the path, followed by the system's reason.
void WriteFileAtomically(const QString& path, const QByteArray& bytes);
