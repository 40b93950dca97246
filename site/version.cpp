#include "site/version.h"

#include <cstddef>

namespace {

// The part at `index` among the dot-separated parts of `version`; empty when there is none.
std::string_view part(std::string_view version, int index) {
  for (int i = 0; i < index; ++i) {
    std::size_t dot = version.find('.');
    if (dot == std::string_view::npos) return {};
    version.remove_prefix(dot + 1);
  }
  return version.substr(0, version.find('.'));
}

// The leading digits without leading zeros, so that numbers of any length compare exactly.
std::string_view number(std::string_view part) {
  std::size_t end = 0;
  while (end < part.size() && part[end] >= '0' && part[end] <= '9') ++end;
  std::size_t begin = 0;
  while (begin < end && part[begin] == '0') ++begin;
  return part.substr(begin, end - begin);
}

int compareNumbers(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return a.compare(b);
}

}  // namespace

bool newerThan(std::string_view a, std::string_view b) {
  for (int i = 0; i < 3; ++i) {
    int order = compareNumbers(number(part(a, i)), number(part(b, i)));
    if (order != 0) return order > 0;
  }
  return false;
}
