#pragma once
// Valid Romanian fiscal codes for fixtures and benches: the digits of `base`
// and their control digit, so a code passes the checks every writer makes.
#include <string>

namespace tavorin::fixture {

inline std::string valid_cui(long base) {
  const std::string d = std::to_string(base);
  static const int weights[] = {7, 5, 3, 2, 1, 7, 5, 3, 2};
  int sum = 0;
  const std::size_t off = 9 - d.size();
  for (std::size_t i = 0; i < d.size(); ++i) sum += (d[i] - '0') * weights[off + i];
  return d + std::to_string(sum * 10 % 11 % 10);
}

}  // namespace tavorin::fixture
