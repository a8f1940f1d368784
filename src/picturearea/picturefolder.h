#pragma once

#include <QStringList>

// The files to import for paths that were dropped or chosen: a file stands for itself, a
// folder for the picture files directly in it (not those in its subfolders, nor hidden ones),
// as dropping them would give. The import puts them in name order.
[[nodiscard]] QStringList WithFoldersOpened(const QStringList& paths);

// Whether any of the paths is a folder.
[[nodiscard]] bool NamesFolder(const QStringList& paths);

// The text for a chosen or dropped folder that holds no picture file.
[[nodiscard]] QString NoPicturesIn(const QString& folder);
