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

template <class T>
bool Is(const lum::ObjectPtr& o) {
  return std::dynamic_pointer_cast<T>(o) != nullptr;
}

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
  struct Creatable {
    const char* name;
    bool (*is)(const lum::ObjectPtr&);
  } creatable[] = {
      {"LumApp362.cAplicacion", [](const lum::ObjectPtr& o) { return Is<lum::cAplicacion>(o); }},
      {"LumApp362.cCampos", [](const lum::ObjectPtr& o) { return Is<lum::cCampos>(o); }},
      {"LumApp362.cCampo", [](const lum::ObjectPtr& o) { return Is<lum::cCampo>(o); }},
      {"LumApp362.LumRutinas", [](const lum::ObjectPtr& o) { return Is<lum::LumRutinas>(o); }},
      {"LumApp362.LumTipos", [](const lum::ObjectPtr& o) { return Is<lum::LumTipos>(o); }},
      {"LumApp362.VistasDef", [](const lum::ObjectPtr& o) { return Is<lum::VistasDef>(o); }},
      {"LumApp362.TablasPrmt", [](const lum::ObjectPtr& o) { return Is<lum::TablasPrmt>(o); }},
      {"lumapp362.CCAMPOS", [](const lum::ObjectPtr& o) { return Is<lum::cCampos>(o); }},
  };
  for (const Creatable& c : creatable) Check(c.is(lum::CreateObject(c.name)), c.name);
  Check(lum::Variant(lum::CreateObject("LumApp362.TablasPrmt")).As<lum::TablasPrmt>() != nullptr,
        "a created object held by a Variant");
  Check(FailureOf([] { lum::CreateObject("LumApp362.NoSuchClass"); }) == 429,
        "an unknown class name fails with 429");
  Check(FailureOf([&] { rs.Value("nope"); }) == 3265, "an unknown column fails with 3265");

  std::cout << (failures ? "failed" : "ok") << "\n";
  return failures ? 1 : 0;
}
