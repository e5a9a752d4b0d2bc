#include "lumapp/base/Text.h"

#include <unicode/ucasemap.h>
#include <unicode/utf8.h>

#include <memory>

#include "lumapp/base/Failure.h"

namespace lum {
namespace {

struct CaseMapCloser {
  void operator()(UCaseMap* m) const { ucasemap_close(m); }
};

// Root-locale case mapping (no Turkish dotless i surprises), one per thread.
UCaseMap* CaseMap() {
  thread_local std::unique_ptr<UCaseMap, CaseMapCloser> map = [] {
    UErrorCode status = U_ZERO_ERROR;
    UCaseMap* m = ucasemap_open("", U_FOLD_CASE_DEFAULT, &status);
    if (U_FAILURE(status)) Raise(err::InvalidArgument, "ICU case mapping is not available");
    return std::unique_ptr<UCaseMap, CaseMapCloser>(m);
  }();
  return map.get();
}

using MapFn = int32_t (*)(const UCaseMap*, char*, int32_t, const char*, int32_t, UErrorCode*);

// Maps `s` into `out`, growing it as needed but never shrinking it; the result is its first
// `n` bytes. False when `s` is not valid UTF-8.
bool MapInto(std::string_view s, MapFn fn, std::string& out, size_t& n) {
  if (out.size() < s.size() + s.size() / 2 + 4) out.resize(s.size() + s.size() / 2 + 4);
  for (;;) {
    UErrorCode status = U_ZERO_ERROR;
    const int32_t m = fn(CaseMap(), out.data(), static_cast<int32_t>(out.size()), s.data(),
                         static_cast<int32_t>(s.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      out.resize(static_cast<size_t>(m) + 1);
      continue;
    }
    if (U_FAILURE(status)) return false;
    n = static_cast<size_t>(m);
    return true;
  }
}

std::string MapCase(std::string_view s, MapFn fn) {
  std::string out;
  size_t n = 0;
  if (!MapInto(s, fn, out, n)) Raise(err::InvalidArgument, "text is not valid UTF-8");
  out.resize(n);
  return out;
}

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

}  // namespace

bool IsAscii(std::string_view s) {
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}

std::string Upper(std::string_view s) {
  if (IsAscii(s)) {
    std::string out(s);
    for (char& c : out) c = AsciiUpper(c);
    return out;
  }
  return MapCase(s, ucasemap_utf8ToUpper);
}

std::string Lower(std::string_view s) {
  if (IsAscii(s)) {
    std::string out(s);
    for (char& c : out) c = AsciiLower(c);
    return out;
  }
  return MapCase(s, ucasemap_utf8ToLower);
}

std::string FoldCase(std::string_view s) {
  if (IsAscii(s)) {
    std::string out(s);
    for (char& c : out) c = AsciiLower(c);
    return out;
  }
  return MapCase(s, ucasemap_utf8FoldCase);
}

bool FoldCaseInto(std::string_view s, std::string& buffer, std::string_view& folded) {
  size_t n = 0;
  if (!MapInto(s, ucasemap_utf8FoldCase, buffer, n)) return false;
  folded = std::string_view(buffer.data(), n);
  return true;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (IsAscii(a) && IsAscii(b)) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    return true;
  }
  return FoldCase(a) == FoldCase(b);
}

int CompareNoCase(std::string_view a, std::string_view b) {
  const int c = FoldCase(a).compare(FoldCase(b));
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

bool IsValidUtf8(std::string_view s) {
  const auto* p = reinterpret_cast<const uint8_t*>(s.data());
  const int32_t n = static_cast<int32_t>(s.size());
  int32_t i = 0;
  while (i < n) {
    UChar32 c;
    U8_NEXT(p, i, n, c);
    if (c < 0) return false;
  }
  return true;
}

std::string_view LTrim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  return s;
}
std::string_view RTrim(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}
std::string_view Trim(std::string_view s) { return RTrim(LTrim(s)); }

std::string Utf8(char32_t cp) {
  char buf[4];
  int32_t i = 0;
  UBool error = false;
  U8_APPEND(reinterpret_cast<uint8_t*>(buf), i, 4, static_cast<UChar32>(cp), error);
  if (error) Raise(err::InvalidArgument, "not a Unicode code point");
  return std::string(buf, static_cast<size_t>(i));
}

std::vector<std::string> Split(std::string_view s, std::string_view sep, int limit) {
  std::vector<std::string> out;
  if (sep.empty()) {
    out.emplace_back(s);
    return out;
  }
  size_t start = 0;
  for (;;) {
    if (limit > 0 && static_cast<int>(out.size()) == limit - 1) break;
    const size_t at = s.find(sep, start);
    if (at == std::string_view::npos) break;
    out.emplace_back(s.substr(start, at - start));
    start = at + sep.size();
  }
  out.emplace_back(s.substr(start));
  return out;
}

// UTF-8 is self-synchronising: the encoded separator never matches inside another character.
std::vector<std::string> Split(std::string_view s, char32_t sep) { return Split(s, Utf8(sep)); }

}  // namespace lum
