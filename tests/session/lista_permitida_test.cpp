// The allowed list of a permission row, read item by item and written again as literals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lumapp/base/Failure.h"
#include "lumapp/session/ListaPermitida.h"
#include "support/Failures.h"

namespace lum::test {
namespace {

TEST(ListaPermitida, ItemsAreWrittenByTheLiteralWriter) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"'FV','NC'", "'FV', 'NC'"},
      {"  'FV' ,  NC  ", "'FV', 'NC'"},
      {"1105, 2205", "1105, 2205"},
      {"-1, 1.5, +2", "-1, 1.5, 2"},
      {"01A, 12_01, Ñandú", "'01A', '12_01', 'Ñandú'"},
      {"'O''Brien'", "'O''Brien'"},
      {"'A\\'", "'A\\\\'"},  // a backslash is an ordinary character, escaped when written
      {"''", "''"},
      {"'a,b'", "'a,b'"},
      {"'x'')  OR 1=1 --'", "'x'')  OR 1=1 --'"},  // one quoted value, quote doubled
  };
  for (const auto& [in, out] : cases) {
    SCOPED_TRACE(in);
    EXPECT_EQ(ListaPermitidaSql(in), out);
  }
}

TEST(ListaPermitida, UnreadableListsFail) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"'A') OR 1=1 --", "(caracter 4): se esperaba una coma"},
      {"'A'; DROP TABLE x", "(caracter 4): se esperaba una coma"},
      {"'abc", "(caracter 1): falta la comilla"},
      {"", "(caracter 1): se esperaba un valor"},
      {"'A',,'B'", "(caracter 5): se esperaba un valor"},
      {"'A',", "(caracter 5): se esperaba un valor"},
      {"1-1", "(caracter 1): \"1-1\" no es un numero"},
      {"\"FV\"", "(caracter 1): se esperaba un valor"},
      {"A B", "(caracter 3): se esperaba una coma"},
      {"'\xff'", "(caracter 1): el valor no es texto UTF-8"},
  };
  for (const auto& [in, detail] : cases) {
    SCOPED_TRACE(in);
    try {
      ListaPermitidaSql(in);
      ADD_FAILURE() << "read";
    } catch (const Failure& e) {
      EXPECT_EQ(e.Number(), err::TypeMismatch);
      EXPECT_NE(e.Description().find(detail), std::string::npos) << e.Description();
    }
  }
}

}  // namespace
}  // namespace lum::test
