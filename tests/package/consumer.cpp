// Uses the installed headers (through the umbrella header) and a core library: a query on
// in-memory SQLite into a recordset, the version, objects created by name and cast back, and a
// failure thrown by the library caught by its type with its number.
#include <cstring>
#include <iostream>
#include <memory>
#include <string>

#include "lumapp/LumApp362.h"

namespace {

int failures = 0;

void Check(bool ok, const std::string& what) {
  if (!ok) {
    std::cout << "wrong: " << what << "\n";
    ++failures;
  }
}

// The number of the failure `step` throws, 0 when it throws none.
template <class F>
int32_t FailureOf(F&& step) {
  try {
    step();
  } catch (const lum::Failure& f) {
    return f.Number();
  }
  return 0;
}

}  // namespace

int main() {
  auto cn = lum::Connection::Open("sqlite::memory:");
  lum::Recordset rs;
  rs.Open("SELECT 'sí' AS a, 2 + 3 AS b", cn);
  Check(lum::ToText(rs.Value("A")) == "sí" && lum::ToInt32(rs.Value("b")) == 5, "query result");

  Check(std::strcmp(lum::LibraryVersion(), LUMAPP362_VERSION) == 0, "library version");

  // Created inside the library, cast in the program: one type identity across the boundary.
  const char* creatable[] = {"LumApp362.cAplicacion", "LumApp362.cCampos",  "LumApp362.cCampo",
                             "LumApp362.LumRutinas",  "LumApp362.LumTipos", "LumApp362.VistasDef",
                             "LumApp362.TablasPrmt"};
  for (const char* name : creatable) Check(lum::CreateObject(name) != nullptr, name);
  Check(std::dynamic_pointer_cast<lum::cCampos>(lum::CreateObject("lumapp362.ccampos")) != nullptr,
        "cast of a created cCampos");
  Check(lum::Variant(lum::CreateObject("LumApp362.TablasPrmt")).As<lum::TablasPrmt>() != nullptr,
        "a created object held by a Variant");
  Check(FailureOf([] { lum::CreateObject("LumApp362.NoSuchClass"); }) == 429,
        "an unknown class name fails with 429");
  Check(FailureOf([&] { rs.Value("nope"); }) == 3265, "an unknown column fails with 3265");

  std::cout << (failures ? "failed" : "ok") << "\n";
  return failures ? 1 : 0;
}
