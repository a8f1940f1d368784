#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// Whether `before` is a strict weak order over the items, as the standard sort needs: never
// an item before itself, never both a before b and b before a, before transitive, and "before
// neither" (equivalence) transitive too. Returns what breaks it, naming the items by their
// places, or nothing. Every pair is compared once, so a few hundred items are quick.
template <class Item, class Before>
[[nodiscard]] std::optional<std::string> StrictWeakOrderFault(const std::vector<Item>& items,
                                                              Before before) {
  const std::size_t count = items.size();
  std::vector<std::vector<bool>> less(count, std::vector<bool>(count));
  for (std::size_t a = 0; a < count; ++a) {
    for (std::size_t b = 0; b < count; ++b) less[a][b] = before(items[a], items[b]);
  }
  const auto names = [](std::size_t a, std::size_t b, std::size_t c = 0, bool three = false) {
    return " (items " + std::to_string(a) + ", " + std::to_string(b) +
           (three ? ", " + std::to_string(c) : std::string()) + ")";
  };
  const auto equivalent = [&](std::size_t a, std::size_t b) { return !less[a][b] && !less[b][a]; };
  for (std::size_t a = 0; a < count; ++a) {
    if (less[a][a]) return "an item before itself" + names(a, a);
    for (std::size_t b = 0; b < count; ++b) {
      if (less[a][b] && less[b][a]) return "two items before each other" + names(a, b);
      for (std::size_t c = 0; c < count; ++c) {
        if (less[a][b] && less[b][c] && !less[a][c]) {
          return "before is not transitive" + names(a, b, c, true);
        }
        if (equivalent(a, b) && equivalent(b, c) && !equivalent(a, c)) {
          return "equivalence is not transitive" + names(a, b, c, true);
        }
      }
    }
  }
  return std::nullopt;
}
