#pragma once

#include <QtGlobal>

// This process's memory as the kernel counts it (/proc/self/status), and as its allocator
// does, in bytes.
class ProcessMemory {
 public:
  [[nodiscard]] static qint64 Resident();
  // The most resident since the process started, or since RestartPeak.
  [[nodiscard]] static qint64 Peak();
  // Starts the peak again from the resident memory now, which it returns; exits the process
  // when the kernel does not allow it.
  static qint64 RestartPeak();
  // The bytes the C library's allocator has handed out and not had back: what a structure
  // holds, without the pages the allocator keeps for later.
  [[nodiscard]] static qint64 HeapInUse();
};
