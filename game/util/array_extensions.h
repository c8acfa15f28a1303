// Shifting arrays in place and reading their ends.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

namespace zoravel {

struct ArrayExtensionMethods {
  // Element i takes element i + 1; the last element stays (so it now stands twice).
  template <class T>
  static std::vector<T>& ShiftToLeft(std::vector<T>& a) {
    const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(a.size());
    for (std::ptrdiff_t i = 0; i <= n - 2; ++i) a[static_cast<size_t>(i)] = a[static_cast<size_t>(i + 1)];
    return a;
  }
  // Element i + 1 takes element i; the first element stays (so it now stands twice).
  template <class T>
  static std::vector<T>& ShiftToRight(std::vector<T>& a) {
    const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(a.size());
    for (std::ptrdiff_t i = n - 2; i >= 0; --i) a[static_cast<size_t>(i + 1)] = a[static_cast<size_t>(i)];
    return a;
  }
  // The first or last element, or nothing for an empty array.
  template <class T>
  static std::optional<T> first(const std::vector<T>& a) {
    if (a.empty()) return std::nullopt;
    return a.front();
  }
  template <class T>
  static std::optional<T> last(const std::vector<T>& a) {
    if (a.empty()) return std::nullopt;
    return a.back();
  }
};

}  // namespace zoravel
