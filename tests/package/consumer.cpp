// Uses the installed headers and libraries: a query on in-memory SQLite into a recordset.
#include <iostream>

#include "lumapp/base/Convert.h"
#include "lumapp/contracts/Recordset.h"

int main() {
  auto cn = lum::Connection::Open("sqlite::memory:");
  lum::Recordset rs;
  rs.Open("SELECT 'sí' AS a, 2 + 3 AS b", cn);
  const bool ok = lum::ToText(rs.Value("A")) == "sí" && lum::ToInt32(rs.Value("b")) == 5;
  std::cout << (ok ? "ok" : "wrong result") << "\n";
  return ok ? 0 : 1;
}
