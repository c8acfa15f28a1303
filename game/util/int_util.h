// Integer helpers.
#pragma once

namespace zoravel {

struct IntUtil {
  // The remainder of x by m in 0 ... m - 1 (Mod(-1, 5) = 4). m must be positive; m <= 0 gives 0.
  static int Mod(int x, int m) {
    if (m <= 0) return 0;
    int r = x % m;
    return r < 0 ? r + m : r;
  }
};

}  // namespace zoravel
