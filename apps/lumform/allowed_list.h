#pragma once
// The codes of a user's allowed list (usuariosform.Filtro): an SQL IN( ) list of text literals,
// "'CE','CI','1105'". Blanks between items are skipped; a quote inside a literal is doubled. An
// item that is not a quoted literal is taken as it stands, trimmed; empty items are dropped.
#include <string>
#include <string_view>
#include <vector>

namespace lumform {

inline std::vector<std::string> AllowedCodes(std::string_view list) {
  std::vector<std::string> out;
  size_t i = 0;
  const auto blank = [&] { return i < list.size() && (list[i] == ' ' || list[i] == '\t'); };
  while (i < list.size()) {
    while (blank()) ++i;
    std::string item;
    if (i < list.size() && list[i] == '\'') {
      for (++i; i < list.size(); ++i) {
        if (list[i] != '\'') {
          item += list[i];
        } else if (i + 1 < list.size() && list[i + 1] == '\'') {
          item += '\'';
          ++i;
        } else {
          ++i;
          break;
        }
      }
      while (i < list.size() && list[i] != ',') ++i;  // anything after the literal is ignored
    } else {
      const size_t end = list.find(',', i);
      item = std::string(list.substr(i, end == std::string_view::npos ? end : end - i));
      while (!item.empty() && (item.back() == ' ' || item.back() == '\t')) item.pop_back();
      i = end == std::string_view::npos ? list.size() : end;
    }
    if (i < list.size()) ++i;  // the comma
    if (!item.empty()) out.push_back(std::move(item));
  }
  return out;
}

}  // namespace lumform
