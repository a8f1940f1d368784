#pragma once

#include <QByteArray>
#include <QString>

// Writes bytes to a file, replacing what it held, and returns its path; a file that cannot be
// written fails the running test, naming the path.
QString WriteFile(const QString& path, const QByteArray& bytes);
