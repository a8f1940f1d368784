#pragma once

#include <QString>

// Names that lie in a user's folders without being picture files: a FIFO, which blocks a
// plain open until a writer comes, and a link to /dev/zero, which never ends.
enum class SpecialFile { None, Fifo, LinkToDevZero };

// Makes path such a name; records a test failure when it cannot. None makes nothing.
void MakeSpecialFile(SpecialFile kind, const QString& path);
