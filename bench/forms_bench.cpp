// Loading a whole form definition: a master of 200 fields with a 50-field detail and 10 subtotals.
//   CargarConfBD from an SQLite catalogue, against stepping the same catalogue statements with
//   plain sqlite3 and reading every column of every row;
//   CargarConfRES from configuration text, against reading the file and cutting it once into
//   sections, key/value lines and the values at "¬".
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "lumapp/base/Text.h"
#include "lumapp/contracts/AdoEnums.h"
#include "lumapp/contracts/Connection.h"
#include "lumapp/contracts/Recordset.h"
#include "lumapp/contracts/companions/cEntornoDatos.h"
#include "lumapp/forms/cFormulario.h"
#include "lumapp/state/SessionState.h"
#include "form_catalogue.h"

namespace {

using namespace bench_catalogue;

bool Check(benchmark::State& state, lum::cFormulario& f, bool loaded) {
  const int st = f.ClnRsST ? f.ClnRsST->RecordCount() : 0;
  if (!loaded || f.Campos(1)->Count() != kMaster || f.Campos(2)->Count() != kDetail ||
      st != kSubtotals || !f.SeccionD()->PermitirADD) {
    state.SkipWithError("the form did not load whole");
    return false;
  }
  return true;
}

void BM_CargarConfBD(benchmark::State& state) {
  UseCatalogueSession();
  for (auto _ : state) {
    auto f = std::make_shared<lum::cFormulario>();
    f->CN = lum::Session().CN;
    f->CodForm = "BM";
    const bool ok = f->CargarConfBD();
    if (!Check(state, *f, ok)) break;
  }
  state.SetItemsProcessed(state.iterations() * (kMaster + kDetail));
}
BENCHMARK(BM_CargarConfBD)->Unit(benchmark::kMicrosecond);

// The floor: the same statements on plain sqlite3, each prepared, stepped to the end and every
// column of every row read (texts as bytes), as a loader must at the least.
void BM_CatalogueStatementsSqlite(benchmark::State& state) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(CatalogueFile().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    state.SkipWithError("cannot open the catalogue");
    return;
  }
  const char* const statements[] = {
      "SELECT * FROM formularios WHERE IdForm = 'BM'",
      "SELECT * FROM campos WHERE IdForm = 'BM' ORDER BY IndexC",
      "SELECT * FROM formularios WHERE ObjetoSQL = 'bm_det'",
      "SELECT * FROM campos WHERE IdForm = 'BMD' ORDER BY IndexC",
      "SELECT IdxST, EtiquetaST, AnchoST, "
      "CASE WHEN OperacionST IS NULL OR OperacionST = '' THEN 1 ELSE OperacionST END "
      "AS OperacionST, AnchoTitST, FormatoST, CASE WHEN 0 THEN IdxST ELSE IndexC END AS IndexC, "
      "ValorST AS SumaST, ValorST AS CuentaST, ValorST AS PromedioST FROM campos "
      "WHERE IdForm = 'BMD' AND EtiquetaST IS NOT NULL AND EtiquetaST <> '' ORDER BY IdxST"};
  for (auto _ : state) {
    int rows[5] = {};
    int64_t sum = 0;
    for (int k = 0; k < 5; ++k) {
      sqlite3_stmt* st = nullptr;
      sqlite3_prepare_v2(db, statements[k], -1, &st, nullptr);
      const int n = sqlite3_column_count(st);
      while (sqlite3_step(st) == SQLITE_ROW) {
        ++rows[k];
        for (int c = 0; c < n; ++c) {
          switch (sqlite3_column_type(st, c)) {
            case SQLITE_INTEGER: sum += sqlite3_column_int64(st, c); break;
            case SQLITE_FLOAT: sum += static_cast<int64_t>(sqlite3_column_double(st, c)); break;
            case SQLITE_TEXT: {
              const unsigned char* t = sqlite3_column_text(st, c);
              sum += sqlite3_column_bytes(st, c) + (t ? t[0] : 0);
              break;
            }
            default: break;
          }
        }
      }
      sqlite3_finalize(st);
    }
    benchmark::DoNotOptimize(sum);
    if (rows[1] != kMaster || rows[3] != kDetail || rows[4] != kSubtotals) {
      state.SkipWithError("rows missing");
      break;
    }
  }
  sqlite3_close_v2(db);
  state.SetItemsProcessed(state.iterations() * (kMaster + kDetail));
}
BENCHMARK(BM_CatalogueStatementsSqlite)->Unit(benchmark::kMicrosecond);

// ---- the configuration text -------------------------------------------------------------------

const char* const kKeys[] = {"NOMCAMPO", "INDEXC",  "TITULO", "POSICION",     "ANCHOTIT",
                             "ANCHOCMP", "ALIN",    "TIPO",   "VALORPRED",    "TABLA",
                             "CAMPO",    "ORIGEN",  "B_SQL",  "B_IDCAMPODEV", "B_CANTCAMPOS",
                             "ACCIONENTER"};

std::string FieldLines(const std::string& table, int count) {
  const std::string sep = lum::Utf8(lum::kNot);
  std::string t = "DefCmp=";
  for (size_t k = 0; k < std::size(kKeys); ++k) t += (k ? sep : "") + kKeys[k];
  t += "\n";
  for (int i = 0; i < count; ++i) {
    const std::string n = std::to_string(i);
    const std::string v[] = {"CAMPO" + n,
                             n,
                             "Campo número " + n,
                             "N:" + std::to_string(i % 20) + ":10-40",
                             "1200",
                             "2400",
                             "9",
                             kTipos[i % 5],
                             i % 7 == 0 ? "@PUESTO" : "",
                             table,
                             "col" + n,
                             i == 0 ? "LLAVE" : "Index",
                             "SELECT codigo, nombre FROM clientes",
                             "1",
                             "2",
                             "TABSIG"};
    t += "Cmp" + n + "=";
    for (size_t k = 0; k < std::size(v); ++k) t += (k ? sep : "") + v[k];
    t += "\n";
  }
  return t;
}

const std::string& ConfigText() {
  static const std::string text = [] {
    const std::string sep = lum::Utf8(lum::kNot);
    std::string t = "; generated\n[GENERAL]\nFormPrg=FRMBM\nFiltro=FECHA\nIdComplemento=3\n";
    t += "\n[SECCION1]\nIdForm=BM\nTitulo=Maestro\nObjetoSQL=bm\nTabla=bm,bm2\nLlave=CAMPO0\n"
         "TieneDetalles=True\nNomDet=bm_det\nNomCampoPri=CAMPO0\nNomCampoSec=CAMPO1\n";
    t += FieldLines("bm", kMaster);
    t += "\n[SECCION2]\nIdForm=BMD\nTitulo=Detalle\nObjetoSQL=bm_det\nTabla=bm_det\n"
         "Llave=CAMPO0\n";
    t += FieldLines("bm_det", kDetail);
    t += "\n[SUBTOTALES]\n";
    for (int i = 0; i < kSubtotals; ++i)
      t += "ST" + std::to_string(i) + "=" + std::to_string(i + 1) + sep + std::to_string(i) +
           sep + "Total " + std::to_string(i) + sep + "900" + sep + "1200" + sep +
           std::to_string(1 + i % 3) + sep + "#,##0.00\n";
    t += "\n[SQLDEF]\nLista=SELECT * FROM bm\n";
    std::ofstream(Folder() / "BM.cfg", std::ios::binary) << t;
    return t;
  }();
  return text;
}

void BM_CargarConfRES(benchmark::State& state) {
  UseCatalogueSession();
  ConfigText();
  lum::Session().AppPath = Folder().string();
  for (auto _ : state) {
    auto f = std::make_shared<lum::cFormulario>();
    f->CodForm = "BM";
    const bool ok = f->CargarConfRES("BM.cfg");
    if (!Check(state, *f, ok)) break;
  }
  state.SetItemsProcessed(state.iterations() * (kMaster + kDetail));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * ConfigText().size()));
}
BENCHMARK(BM_CargarConfRES)->Unit(benchmark::kMicrosecond);

// The floor: reading the file and cutting it once: section lines, key/value lines at the first
// "=", and every value at "¬" (pieces as views into the text, the lists reused). With the
// argument 1 it is the fair floor of a load: each line's pieces are also copied into texts a
// field of its own holds (as every field keeps its values), so only building the fields' members
// is left out.
void BM_CutConfigText(benchmark::State& state) {
  const bool owned = state.range(0) == 1;
  std::vector<std::vector<std::string>> fields;
  const std::string file = (Folder() / "BM.cfg").string();
  ConfigText();
  const std::string_view sep = "\xC2\xAC";
  std::vector<std::string_view> keys, values, pieces;
  std::string text;
  for (auto _ : state) {
    {
      std::ifstream in(file, std::ios::binary);
      std::ostringstream s;
      s << in.rdbuf();
      text = s.str();
    }
    keys.clear();
    values.clear();
    fields.clear();
    size_t sections = 0, fieldLines = 0;
    std::string_view rest = text;
    while (!rest.empty()) {
      const size_t eol = rest.find('\n');
      std::string_view line = rest.substr(0, eol);
      rest = eol == std::string_view::npos ? std::string_view() : rest.substr(eol + 1);
      line = lum::Trim(line);
      if (line.empty() || line[0] == ';' || line[0] == '#') continue;
      if (line.front() == '[' && line.back() == ']') {
        ++sections;
        continue;
      }
      const size_t eq = line.find('=');
      if (eq == std::string_view::npos) continue;
      keys.push_back(lum::Trim(line.substr(0, eq)));
      std::string_view value = line.substr(eq + 1);
      values.push_back(value);
      if (value.find(sep) == std::string_view::npos) continue;
      pieces.clear();
      for (size_t at; (at = value.find(sep)) != std::string_view::npos;
           value = value.substr(at + sep.size()))
        pieces.push_back(lum::Trim(value.substr(0, at)));
      pieces.push_back(lum::Trim(value));
      ++fieldLines;
      if (owned) fields.emplace_back(pieces.begin(), pieces.end());
      benchmark::DoNotOptimize(pieces.data());
    }
    // DefCmp twice, the field lines and the subtotal lines.
    if (sections != 5 || fieldLines != 2 + kMaster + kDetail + kSubtotals ||
        fields.size() != (owned ? fieldLines : 0)) {
      state.SkipWithError("text not cut as expected");
      break;
    }
    benchmark::DoNotOptimize(keys.data());
    benchmark::DoNotOptimize(values.data());
  }
  state.SetItemsProcessed(state.iterations() * (kMaster + kDetail));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * ConfigText().size()));
}
BENCHMARK(BM_CutConfigText)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
