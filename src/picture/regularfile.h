#pragma once

#include <QFile>
#include <QString>

// Opens file for reading from path only when path names a regular file once links are
// followed. The open itself cannot block (a FIFO would wait for a writer for good), and a
// device such as /dev/zero, a folder or a socket is refused before a byte is read; every
// refusal raises "Cannot open file %s" with path.
void OpenRegularFile(QFile& file, const QString& path);
