// The statements of a 200-field record writing 3 tables, every field changed: GenerarScript
// against its floor, appending the same already-rendered pieces (table names, columns, literals)
// into one string per statement. And running the three statements through
// cEntornoDatos::EjecutarTransaccion against running them by hand between START TRANSACTION and
// COMMIT, on in-memory SQLite.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "lumapp/base/Regional.h"
#include "lumapp/base/Text.h"
#include "lumapp/contracts/Connection.h"
#include "lumapp/contracts/SqlLiterals.h"
#include "lumapp/contracts/companions/cEntornoDatos.h"
#include "lumapp/sections/NumeroSQL.h"
#include "lumapp/sections/cSeccion.h"

namespace {

// Builds a section of 200 fields spread over three tables, asks it for its SQL script and compares
// the time with joining ready-made strings. Tecleado() supplies the typed values for both sides:
// Seccion() puts them into the fields, while Literal() and Renderizadas() turn them into the
// pieces that Floor() joins. Igual() requires the two scripts to be identical before either is
// timed. The second pair of benchmarks takes the UPDATE script from Base and runs it through
// cEntornoDatos or directly on the connection.
constexpr int kFields = 200;
constexpr int kTables = 3;
const char* const kTipos[] = {"TEXTO", "NUMERO", "FECHA", "LOGICO", "HORA", "TEXTOML"};

// Field i belongs to table i % 3, so fields 0, 3, 6 and so on share tabla0; Renderizadas() and
// Base rely on the same split.
std::string Tabla(int i) { return "tabla" + std::to_string(i % kTables); }

// What the user typed into field i, and its literal.
lum::Variant Tecleado(int i) {
  switch (i % 6) {
    case 0: return lum::Variant("Cliente O'Neil número " + std::to_string(i));
    case 1: return lum::Variant(std::to_string(i) + ".234,5");
    // Field 7 gives "7.234,5", a text that still has to go through NumeroSQL in Literal().
    case 2: return lum::Variant(lum::Date::FromParts(2024, 2, 1 + i % 28));
    case 3: return lum::Variant(i % 2 == 0);
    // A time of day is stored on 30 December 1899, day zero of OLE Automation dates; field 10
    // gives 10:10:07.
    case 4: return lum::Variant(lum::Date::FromParts(1899, 12, 30, i % 24, i % 60, 7));
    default: return lum::Variant("línea uno\\ y dos " + std::to_string(i));
  }
}
std::string Literal(int i) {
  const lum::Variant v = Tecleado(i);
  switch (i % 6) {
    // The view points into the temporary result of NumeroSQL, which lives until the whole
    // expression ends, so it is valid during the SqlNumber call.
    case 1: return lum::SqlNumber(std::string_view(lum::NumeroSQL(v.Text())));
    case 2: return lum::SqlDate(v.Date());
    case 3: return lum::SqlBoolean(v.Boolean());
    case 4: return lum::SqlTime(v.Date());
    default: return lum::SqlText(v.Text());
  }
}

// Fields 0, 1 and 2 are the keys of the three tables; every field is changed.
std::shared_ptr<lum::cSeccion> Seccion(bool nuevo) {
  auto s = std::make_shared<lum::cSeccion>();
  s->Campos()->IdForm("B");
  const std::string sep = lum::Utf8(lum::kNot);
  const std::string nombres = "NOMCAMPO" + sep + "TIPO" + sep + "TABLA" + sep + "CAMPO" + sep +
                              "ORIGEN";
  for (int i = 0; i < kFields; ++i) {
    const std::string n = std::to_string(i);
    const bool llave = i < kTables;
    // The values follow the order of the names in nombres. Field 7 becomes C7, NUMERO, tabla1,
    // col7 and an empty ORIGEN, while a key field is NUMERO and LLAVE whatever kTipos holds.
    s->Campos()->AddCampoRes("C" + n + sep + (llave ? "NUMERO" : kTipos[i % 6]) + sep +
                                 Tabla(i) + sep + "col" + n + sep + (llave ? "LLAVE" : ""),
                             nombres);
  }
  std::string t;
  for (int k = 0; k < kTables; ++k) {
    t = Tabla(k);
    if (nuevo) {
      s->NuevoRegistro(t);
    } else {
      // The keys get their value before EditarRegistro and the other fields after it, so the keys
      // identify the row to edit and the later values count as changes. Item() counts from 1.
      for (int i = 0; i < kTables; ++i) s->Campos()->Item(i + 1)->ValorActual(lum::Variant(1.0));
      s->EditarRegistro(t);
    }
  }
  // A new record writes its keys as ordinary columns; an edited one starts at field 3, since its
  // keys appear only in the WHERE.
  for (int i = nuevo ? 0 : kTables; i < kFields; ++i) {
    const lum::Variant v = i < kTables ? lum::Variant(1.0) : Tecleado(i);
    s->Campos()->Item(i + 1)->ValorActual(v);
  }
  return s;
}

// The vectors run in parallel: index k is the table, and columnas[k][j] goes with literales[k][j].
struct Piezas {
  std::vector<std::string> cabeza;  // "INSERT INTO t (" or "UPDATE t SET "
  std::vector<std::vector<std::string>> columnas, literales;
  std::vector<std::string> cola;  // " WHERE ..." of an UPDATE
};

Piezas Renderizadas(bool nuevo) {
  Piezas p;
  for (int k = 0; k < kTables; ++k) {
    p.cabeza.push_back(nuevo ? "INSERT INTO " + Tabla(k) + " (" : "UPDATE " + Tabla(k) + " SET ");
    p.columnas.emplace_back();
    p.literales.emplace_back();
    p.cola.push_back(" WHERE col" + std::to_string(k) + " = 1");
  }
  // The INSERTs get 67, 67 and 66 columns; without the keys the UPDATEs get 66, 66 and 65.
  for (int i = nuevo ? 0 : kTables; i < kFields; ++i) {
    p.columnas[size_t(i % kTables)].push_back("col" + std::to_string(i));
    p.literales[size_t(i % kTables)].push_back(i < kTables ? "1" : Literal(i));
  }
  return p;
}

std::vector<std::string> Floor(const Piezas& p, bool nuevo) {
  std::vector<std::string> out;
  for (size_t k = 0; k < p.cabeza.size(); ++k) {
    // A copy, so the pieces stay intact for the next iteration.
    std::string sql = p.cabeza[k];
    const auto& cols = p.columnas[k];
    const auto& lits = p.literales[k];
    if (nuevo) {
      for (size_t j = 0; j < cols.size(); ++j) {
        if (j) sql += ", ";
        sql += cols[j];
      }
      sql += ") VALUES (";
      for (size_t j = 0; j < lits.size(); ++j) {
        if (j) sql += ", ";
        sql += lits[j];
      }
      // The INSERT ends in a semicolon and the UPDATE does not; the comparison with GenerarScript
      // is exact, so this has to match too.
      sql += ");";
    } else {
      for (size_t j = 0; j < cols.size(); ++j) {
        if (j) sql += ", ";
        sql += cols[j];
        sql += " = ";
        sql += lits[j];
      }
      sql += p.cola[k];
    }
    out.push_back(std::move(sql));
  }
  return out;
}

bool Igual(const lum::Collection<std::string>& script, const std::vector<std::string>& floor) {
  // Equal counts are checked first, so the loop cannot ask for an item past the end; the
  // collection counts from 1 and the vector from 0.
  if (script.Count() != int32_t(floor.size())) return false;
  for (size_t k = 0; k < floor.size(); ++k)
    if (script.Item(int32_t(k + 1)) != floor[k]) return false;
  return true;
}

void BM_GenerarScript(benchmark::State& state) {
  lum::Regional::Current() = lum::Regional{};
  const bool nuevo = state.range(0) == 1;
  auto s = Seccion(nuevo);
  const std::vector<std::string> esperado = Floor(Renderizadas(nuevo), nuevo);
  // An error raised before the loop makes it run zero times, so a differing script gives no
  // timing.
  if (!Igual(*s->GenerarScript(), esperado)) state.SkipWithError("GenerarScript differs");
  size_t bytes = 0;
  for (auto _ : state) {
    auto script = s->GenerarScript();
    bytes += script->Item(1).size();
    benchmark::DoNotOptimize(script);
  }
  state.SetLabel(nuevo ? "INSERT" : "UPDATE");
  benchmark::DoNotOptimize(bytes);
}
BENCHMARK(BM_GenerarScript)->Arg(1)->Arg(0);

void BM_GenerarScript_Floor(benchmark::State& state) {
  lum::Regional::Current() = lum::Regional{};
  const bool nuevo = state.range(0) == 1;
  const Piezas p = Renderizadas(nuevo);
  if (!Igual(*Seccion(nuevo)->GenerarScript(), Floor(p, nuevo)))
    state.SkipWithError("the floor differs");
  for (auto _ : state) {
    auto out = Floor(p, nuevo);
    benchmark::DoNotOptimize(out);
  }
  state.SetLabel(nuevo ? "INSERT" : "UPDATE");
}
BENCHMARK(BM_GenerarScript_Floor)->Arg(1)->Arg(0);

// Three UPDATEs of 67 columns each, on rows that exist.
struct Base {
  lum::ConnectionPtr cn;
  std::shared_ptr<lum::Collection<std::string>> script;
  Base() {
    lum::Regional::Current() = lum::Regional{};
    cn = lum::Connection::Open("sqlite::memory:");
    script = Seccion(false)->GenerarScript();
    for (int k = 0; k < kTables; ++k) {
      // tabla1 becomes "col1 INT, col4 TEXT, ..." up to col199, with the key first.
      std::string ddl = "CREATE TABLE " + Tabla(k) + " (";
      for (int i = k; i < kFields; i += kTables)
        ddl += (i == k ? "" : ", ") + ("col" + std::to_string(i)) + (i == k ? " INT" : " TEXT");
      cn->Execute(ddl + ")");
      // This row is the one that WHERE colk = 1 finds, for instance col1 = 1 in tabla1.
      cn->Execute("INSERT INTO " + Tabla(k) + " (col" + std::to_string(k) + ") VALUES (1)");
    }
  }
};

void BM_EjecutarTransaccion(benchmark::State& state) {
  Base b;
  lum::cEntornoDatos entorno(b.cn);
  for (auto _ : state) {
    // Each UPDATE matches one row, so the total is 3. SQLite counts matched rows even when the
    // values stay the same, which keeps the total valid on repeated passes.
    if (entorno.EjecutarTransaccion(*b.script) != kTables) state.SkipWithError("rows changed");
  }
}
BENCHMARK(BM_EjecutarTransaccion);

void BM_EjecutarTransaccion_ByHand(benchmark::State& state) {
  Base b;
  for (auto _ : state) {
    int64_t n = 0;
    b.cn->Execute("START TRANSACTION");
    for (const std::string& sql : *b.script) n += b.cn->Execute(sql);
    b.cn->Execute("COMMIT");
    if (n != kTables) state.SkipWithError("rows changed");
  }
}
BENCHMARK(BM_EjecutarTransaccion_ByHand);

}  // namespace

BENCHMARK_MAIN();
