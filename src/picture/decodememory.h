#pragma once

#include <QtGlobal>

#include <condition_variable>
#include <mutex>

// Memory that decodes hold at once, shared by the threads that decode: a decode takes room for
// its picture before it runs and waits while others hold too much of it; one larger than the
// whole budget waits until nothing else is held and then runs alone.
class DecodeMemory {
 public:
  // Room taken; given back when it goes.
  class Room {
   public:
    Room() = default;
    Room(Room&& other) noexcept;
    Room& operator=(Room&& other) noexcept;
    ~Room();
    Room(const Room&) = delete;
    Room& operator=(const Room&) = delete;

   private:
    friend class DecodeMemory;
    Room(DecodeMemory& memory, qint64 bytes) : memory_(&memory), bytes_(bytes) {}
    void GiveBack() noexcept;

    DecodeMemory* memory_ = nullptr;
    qint64 bytes_ = 0;
  };

  explicit DecodeMemory(qint64 budgetBytes) : budget_(budgetBytes) {}
  DecodeMemory(const DecodeMemory&) = delete;
  DecodeMemory& operator=(const DecodeMemory&) = delete;

  // Waits for room and takes it.
  [[nodiscard]] Room Take(qint64 bytes);
  [[nodiscard]] qint64 Budget() const noexcept { return budget_; }
  // The most held at once so far.
  [[nodiscard]] qint64 MostHeld() const;

 private:
  const qint64 budget_;
  mutable std::mutex mutex_;
  std::condition_variable freed_;
  qint64 held_ = 0;
  qint64 mostHeld_ = 0;
};

// The program's budget for decoding pictures of other kinds (PNG, GIF, TIFF, WebP) for import,
// drop and paste: 512 MB, or a quarter of the memory the process may use where that is less
// (the machine's, or its control group's limit); PIXHOLD_DECODE_BUDGET_MB, when set, names it
// instead. Fixed at first use.
[[nodiscard]] DecodeMemory& PictureDecodeMemory();
