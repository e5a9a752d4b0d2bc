#include "contracts/sqlite/SqliteFunctions.h"

#include <string>
#include <vector>

#include "lumapp/base/Date.h"
#include "lumapp/base/Regional.h"
#include "lumapp/base/Text.h"
#include "base/iso_dates.h"

namespace lum::sqlite {

namespace {

int CollateNoCase(void*, int na, const void* a, int nb, const void* b) {
  return CompareNoCasePadded(std::string_view(static_cast<const char*>(a), size_t(na)),
                             std::string_view(static_cast<const char*>(b), size_t(nb)));
}

// A LIKE pattern compiled once per statement: folded code points (NextFolded's), -1 for %, -2
// for _.
using Compiled = std::vector<int32_t>;

Compiled Compile(std::string_view pattern, char32_t escape) {
  Compiled out;
  for (size_t i = 0; i < pattern.size();) {
    size_t at = i;
    const int32_t raw = DecodeUtf8(pattern, at);
    if (raw >= 0 && static_cast<char32_t>(raw) == escape && at < pattern.size()) {
      i = at;
      out.push_back(NextFolded(pattern, i));
      continue;
    }
    if (raw == '%') {
      if (out.empty() || out.back() != -1) out.push_back(-1);
      i = at;
      continue;
    }
    if (raw == '_') {
      out.push_back(-2);
      i = at;
      continue;
    }
    out.push_back(NextFolded(pattern, i));
  }
  return out;
}

bool Match(const Compiled& pat, std::string_view text) {
  const size_t pn = pat.size();
  size_t p = 0, star = SIZE_MAX;
  size_t ti = 0, starTi = 0;
  while (ti < text.size()) {
    size_t next = ti;
    const int32_t c = NextFolded(text, next);
    if (p < pn && (pat[p] == -2 || pat[p] == c)) {
      ++p;
      ti = next;
    } else if (p < pn && pat[p] == -1) {
      star = p++;
      starTi = ti;
    } else if (star != SIZE_MAX) {
      p = star + 1;
      NextFolded(text, starTi);
      ti = starTi;
    } else {
      return false;
    }
  }
  while (p < pn && pat[p] == -1) ++p;
  return p == pn;
}

std::string_view TextArg(sqlite3_value* v) {
  const auto* s = reinterpret_cast<const char*>(sqlite3_value_text(v));
  return s ? std::string_view(s, size_t(sqlite3_value_bytes(v))) : std::string_view();
}

void LikeFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL ||
      (argc == 3 && sqlite3_value_type(argv[2]) == SQLITE_NULL)) {
    sqlite3_result_null(ctx);
    return;
  }
  char32_t escape = U'\\';
  if (argc == 3) {
    const std::string_view e = TextArg(argv[2]);
    size_t i = 0;
    const int32_t c = e.empty() ? -1 : DecodeUtf8(e, i);
    if (c < 0 || i != e.size()) {
      sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
      return;
    }
    escape = static_cast<char32_t>(c);
  }
  // The pattern is usually a constant: compile it once and keep it with the statement.
  if (argc == 2) {
    if (auto* cached = static_cast<Compiled*>(sqlite3_get_auxdata(ctx, 0))) {
      sqlite3_result_int(ctx, Match(*cached, TextArg(argv[1])) ? 1 : 0);
      return;
    }
  }
  Compiled pat = Compile(TextArg(argv[0]), escape);
  const bool matched = Match(pat, TextArg(argv[1]));
  if (argc == 2) {
    sqlite3_set_auxdata(ctx, 0, new Compiled(std::move(pat)),
                        [](void* p) { delete static_cast<Compiled*>(p); });
  }
  sqlite3_result_int(ctx, matched ? 1 : 0);
}

void IsNullFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  sqlite3_result_int(ctx, sqlite3_value_type(argv[0]) == SQLITE_NULL ? 1 : 0);
}

// MySQL's CONCAT: Null when any argument is Null.
void ConcatFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  std::string out;
  for (int i = 0; i < argc; ++i) {
    if (sqlite3_value_type(argv[i]) == SQLITE_NULL) {
      sqlite3_result_null(ctx);
      return;
    }
    out += TextArg(argv[i]);
  }
  sqlite3_result_text(ctx, out.data(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
}

enum class NowPart { DateTime, Date, Time };

// "Now" comes from the library's clock, so that a fixed clock fixes the database's too.
void NowFunction(sqlite3_context* ctx, int, sqlite3_value**) {
  const auto part = static_cast<NowPart>(reinterpret_cast<intptr_t>(sqlite3_user_data(ctx)));
  const CivilDateTime c = Clock::Now().Parts();
  std::string text;
  if (part == NowPart::DateTime) {
    AppendIsoDateTime(text, c);
  } else if (part == NowPart::Date) {
    AppendIsoDate(text, c);
  } else {
    AppendIsoTime(text, c);
  }
  sqlite3_result_text(ctx, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

}  // namespace

int CompareNoCasePadded(std::string_view a, std::string_view b) {
  return CompareNoCase(RTrim(a), RTrim(b));
}

bool LikeNoCase(std::string_view text, std::string_view pattern, char32_t escape) {
  return Match(Compile(pattern, escape), text);
}

void RegisterMysqlFunctions(sqlite3* db) {
  const int det = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
  sqlite3_create_collation_v2(db, "NOCASE", SQLITE_UTF8, nullptr, CollateNoCase, nullptr);
  sqlite3_create_function_v2(db, "like", 2, det, nullptr, LikeFunction, nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(db, "like", 3, det, nullptr, LikeFunction, nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(db, "lum_isnull", 1, det, nullptr, IsNullFunction, nullptr, nullptr,
                             nullptr);
  sqlite3_create_function_v2(db, "concat", -1, det, nullptr, ConcatFunction, nullptr, nullptr,
                             nullptr);
  auto now = [&](const char* name, NowPart part) {
    sqlite3_create_function_v2(db, name, 0, SQLITE_UTF8,
                               reinterpret_cast<void*>(static_cast<intptr_t>(part)), NowFunction,
                               nullptr, nullptr, nullptr);
  };
  now("now", NowPart::DateTime);
  now("sysdate", NowPart::DateTime);
  now("localtime", NowPart::DateTime);
  now("curdate", NowPart::Date);
  now("curtime", NowPart::Time);
}

}  // namespace lum::sqlite
