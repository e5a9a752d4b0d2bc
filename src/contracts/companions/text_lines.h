#pragma once
// Splitting configuration text into lines, shared by the section cutter and the section reader.
#include <string_view>
#include <vector>

namespace lum::companions {

// The lines of `text`: split at "\n", a "\r" before it removed, a UTF-8 byte-order mark at the
// start removed. A final line break does not start another line.
inline std::vector<std::string_view> Lines(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::vector<std::string_view> out;
  size_t start = 0;
  while (start < text.size()) {
    size_t nl = text.find('\n', start);
    size_t end = nl == std::string_view::npos ? text.size() : nl;
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    out.push_back(line);
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  return out;
}

}  // namespace lum::companions
