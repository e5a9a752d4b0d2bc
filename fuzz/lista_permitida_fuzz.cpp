// libFuzzer target: the allowed-list reader on any bytes. It must either refuse the list with
// type mismatch (13) or give items that keep their IN( ) list: reading the result back as a list
// gives the same text, so no item ended its literal early or broke out of the list.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "lumapp/base/Failure.h"
#include "lumapp/session/ListaPermitida.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view lista(reinterpret_cast<const char*>(data), size);
  std::string sql;
  try {
    sql = lum::ListaPermitidaSql(lista);
  } catch (const lum::Failure& f) {
    if (f.Number() != lum::err::TypeMismatch) std::abort();
    return 0;
  }
  // Written texts escape backslashes, which the reader keeps as ordinary characters: undo that
  // before reading the result again.
  std::string plain;
  for (size_t i = 0; i < sql.size(); ++i) {
    if (sql[i] == '\\' && i + 1 < sql.size()) {
      ++i;
      plain += sql[i] == '0' ? '\0' : sql[i];
    } else {
      plain += sql[i];
    }
  }
  try {
    if (lum::ListaPermitidaSql(plain) != sql) std::abort();
  } catch (const lum::Failure&) {
    std::abort();
  }
  return 0;
}
