#pragma once

#include <QtGlobal>

// The memory this process may still take, in bytes: the least of what the system has
// available (MemAvailable) and what every memory control group above the process leaves under
// its limit (cgroup v2 and v1), the cache of files it counts taken as room, as the kernel gives
// it back.
[[nodiscard]] qint64 AvailableMemory();

// Raises a clear error, before anything is allocated, when a single value of that many bytes
// would take more memory than the process has left (the text says how much it is and how much
// is left), rather than let the allocation end the process.
void CheckRoomInMemory(qint64 bytes);
