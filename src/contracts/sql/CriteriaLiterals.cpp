/*
 * Turns values and column names into the pieces of a criteria string, each returned as a new
 * string ready to be joined to the others.
 */
#include "lumapp/contracts/CriteriaLiterals.h"

#include <algorithm>
#include <charconv>

#include "lumapp/base/Failure.h"
#include "base/iso_dates.h"

namespace lum {

std::string CriteriaText(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    out += c;
    // A quote inside the text is doubled: O'Neil becomes 'O''Neil'.
    if (c == '\'') out += '\'';
  }
  out += '\'';
  return out;
}

std::string CriteriaNumber(double number) {
  char buf[64];
  // Without a format, to_chars gives the shortest text that reads back as the same double,
  // whatever the locale.
  const auto r = std::to_chars(buf, buf + sizeof buf, number);
  return std::string(buf, r.ptr);
}

std::string CriteriaDate(Date date) {
  std::string out = "#";
  AppendIsoDateTime(out, date.Parts());
  out += '#';
  return out;
}

std::string CriteriaColumn(std::string_view name) {
  // Brackets end at the first "]": a name holding one cannot be written safely.
  if (name.find(']') != std::string_view::npos)
    RaiseWith(err::BadArguments, "the column name " + std::string(name) +
                                     " holds \"]\" and cannot be written in criteria");
  // An empty name is not plain and gets brackets, as does one with a blank: Unit Price becomes
  // [Unit Price].
  const bool plain = !name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) {
    return c == '_' || c >= 0x80 || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
           (c >= 'a' && c <= 'z');
  });
  return plain ? std::string(name) : "[" + std::string(name) + "]";
}

}  // namespace lum
