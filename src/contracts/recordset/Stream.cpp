/*
 * A byte buffer with one position that Write and Read both advance, so written bytes are read back
 * only after the position is moved back.
 */
#include "lumapp/contracts/Stream.h"

#include <algorithm>

namespace lum {

void Stream::Write(std::string_view data) {
  const auto at = static_cast<size_t>(position_);
  if (at + data.size() > bytes_.size()) bytes_.resize(at + data.size());
  std::copy(data.begin(), data.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(at));
  position_ += static_cast<int64_t>(data.size());
  savedAt_ = -1;
}

std::string Stream::Read(int64_t count) {
  const int64_t left = Size() - position_;
  // A negative count, or one past the end, takes everything left.
  const int64_t n = (count < 0 || count > left) ? left : count;
  std::string out = bytes_.substr(static_cast<size_t>(position_), static_cast<size_t>(n));
  position_ += n;
  return out;
}

}  // namespace lum
