// Building a 200-field section: from configuration text (AddCampoRes) against cutting the same
// lines at "¬" (the names line once, as it is the same for the whole section), and from catalogue rows (AddCampo) against reading every column of those rows by
// name through the recordset.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "lumapp/base/Text.h"
#include "lumapp/contracts/Connection.h"
#include "lumapp/contracts/Recordset.h"
#include "lumapp/fields/cCampos.h"

namespace {

constexpr int kFields = 200;
const char* const kTipos[] = {"NUMERO", "TEXTO", "FECHA", "LOGICO", "HORA"};

struct TextSection {
  std::string names;
  std::vector<std::string> values;
};

const TextSection& Section() {
  static const TextSection s = [] {
    const std::string sep = lum::Utf8(lum::kNot);
    const std::vector<std::string> keys = {
        "NOMCAMPO",        "INDEXC",       "TITULO",        "MENSAJEBE",    "POSICION",
        "ANCHOTIT",        "ANCHOCMP",     "ANCHODES",      "ALTO",         "ALIN",
        "ESTILO",          "TIPO",         "FORMATO",       "VALORPRED",    "LARGOMIN",
        "FORMULA",         "TABLA",        "CAMPO",         "ORIGEN",       "FORMORIGEN",
        "FORMAGENERAR",    "B_TIPOORIGEN", "B_SQL",         "B_IDCAMPODEP", "B_IDCAMPODEV",
        "B_ANCHOCOLUMNAS", "B_CANTCAMPOS", "B_FORZARLISTA", "ACCIONENTER"};
    TextSection out;
    for (size_t k = 0; k < keys.size(); ++k) out.names += (k ? sep : "") + keys[k];
    for (int i = 0; i < kFields; ++i) {
      const std::string n = std::to_string(i);
      const std::vector<std::string> v = {"CAMPO" + n,
                                          n,
                                          "Campo número " + n,
                                          "Escriba el valor",
                                          "N:" + std::to_string(i % 20) + ":10-40",
                                          "1200",
                                          "2400",
                                          "0",
                                          "315",
                                          "9",
                                          "NORMAL",
                                          kTipos[i % 5],
                                          "",
                                          i % 7 == 0 ? "@PUESTO" : "",
                                          "0",
                                          "",
                                          "clientes",
                                          "col" + n,
                                          i == 0 ? "LLAVE" : "",
                                          "",
                                          "DIGITAR",
                                          "SQL",
                                          "SELECT codigo, nombre FROM clientes",
                                          "1",
                                          "1",
                                          "1000;3000",
                                          "2",
                                          "0",
                                          "TABSIG"};
      std::string line;
      for (size_t k = 0; k < v.size(); ++k) line += (k ? sep : " ") + v[k];
      out.values.push_back(line);
    }
    return out;
  }();
  return s;
}

void BM_AddCampoRes(benchmark::State& state) {
  const TextSection& s = Section();
  for (auto _ : state) {
    lum::cCampos campos;
    campos.IdForm("CLI");
    for (const std::string& line : s.values)
      benchmark::DoNotOptimize(campos.AddCampoRes(line, s.names));
    const lum::cCampoPtr last = campos.Item("CLI-CAMPO199");
    if (campos.Count() != kFields || !last || last->Titulo != "Campo número 199" ||
        last->AnchoCampo != 2400 || last->Tipo() != kTipos[199 % 5] || last->CampoAct != "col199" ||
        campos.rsg->RecordCount() != kFields)
      state.SkipWithError("wrong fields");
  }
  state.SetItemsProcessed(state.iterations() * kFields);
}
BENCHMARK(BM_AddCampoRes);

// The floor: what any builder must do with the text. The names line is the same for every field
// of a section, so it is cut once per section into views; each values line is cut into its
// texts (a field keeps its values as texts of its own).
void BM_SplitLines(benchmark::State& state) {
  const TextSection& s = Section();
  const std::string sep = lum::Utf8(lum::kNot);
  for (auto _ : state) {
    std::vector<std::string_view> names;
    const std::string_view n(s.names);
    for (size_t start = 0;;) {
      const size_t at = n.find(sep, start);
      names.push_back(n.substr(start, at == std::string_view::npos ? at : at - start));
      if (at == std::string_view::npos) break;
      start = at + sep.size();
    }
    size_t pairs = 0;
    for (const std::string& line : s.values) {
      auto v = lum::Split(line, lum::kNot);
      benchmark::DoNotOptimize(v.data());
      pairs += std::min(v.size(), names.size());
    }
    if (names.size() != 29 || pairs != 29u * kFields) state.SkipWithError("wrong pairs");
  }
  state.SetItemsProcessed(state.iterations() * kFields);
}
BENCHMARK(BM_SplitLines);

const char* const kColumns[] = {
    "LlaveComb",    "IndexC",        "NomCampo",     "Titulo",
    "Formato",      "Ancho",         "AnchoTitulo",  "B_AnchoDescrip",
    "LongitudMin",  "Alto",          "AccionENTER",  "Estilo",
    "FormaGenerar", "Formula",       "FormOrigen",   "Tabla",
    "Campo",        "Origen",        "Tipo",         "B_TipoOrigen",
    "B_SQL",        "B_IdCampoDep",  "B_IdCampoDev", "B_AnchoColumnas",
    "B_Cantcampos", "B_ForzarLista", "Alineacion",   "ValorPredeterminado"};

lum::RecordsetPtr Catalogue() {
  static lum::ConnectionPtr cn;
  static lum::RecordsetPtr rs;
  if (rs) return rs;
  cn = lum::Connection::Open("sqlite::memory:");
  cn->Execute(
      "CREATE TABLE campos (IdForm VARCHAR(20), LlaveComb VARCHAR(60), IndexC INTEGER, "
      "NomCampo VARCHAR(30), Titulo VARCHAR(60), Formato VARCHAR(30), Ancho INTEGER, "
      "AnchoTitulo INTEGER, B_AnchoDescrip INTEGER, LongitudMin INTEGER, Alto INTEGER, "
      "AccionENTER VARCHAR(20), Estilo VARCHAR(20), FormaGenerar VARCHAR(20), Formula TEXT, "
      "FormOrigen VARCHAR(20), Tabla VARCHAR(30), Campo VARCHAR(30), Origen VARCHAR(20), "
      "Tipo VARCHAR(20), B_TipoOrigen VARCHAR(20), B_SQL TEXT, B_IdCampoDep INTEGER, "
      "B_IdCampoDev INTEGER, B_AnchoColumnas VARCHAR(60), B_Cantcampos INTEGER, "
      "B_ForzarLista BOOLEAN, Alineacion INTEGER, ValorPredeterminado VARCHAR(60))");
  for (int i = 0; i < kFields; ++i) {
    const std::string n = std::to_string(i);
    cn->Execute("INSERT INTO campos VALUES ('CLI', 'CLI-CAMPO" + n + "', " + n + ", 'CAMPO" + n +
                "', 'Campo " + n +
                "', NULL, 1200, 2400, 0, 0, 315, 'TABSIG', 'NORMAL', 'DIGITAR', NULL, "
                "NULL, 'clientes', 'col" +
                n + "', '" + (i == 0 ? "LLAVE" : "Index") + "', '" + kTipos[i % 5] +
                "', 'SQL', 'SELECT codigo FROM clientes', 1, 1, '1000;3000', 2, 0, " +
                (i % 3 ? "9" : "NULL") + ", " + (i % 7 == 0 ? "'@PUESTO'" : "NULL") + ")");
  }
  rs = std::make_shared<lum::Recordset>();
  rs->Open("SELECT * FROM campos ORDER BY IndexC", cn);
  return rs;
}

void BM_AddCampo(benchmark::State& state) {
  lum::RecordsetPtr rs = Catalogue();
  for (auto _ : state) {
    lum::cCampos campos;
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
      benchmark::DoNotOptimize(campos.AddCampo(*rs));
    const lum::cCampoPtr last = campos.Item("CLI-CAMPO199");
    if (campos.Count() != kFields || !last || last->Nombre != "CAMPO199" ||
        last->AnchoCampo != 1200 || last->CampoAct != "col199" ||
        campos.rsg->RecordCount() != kFields)
      state.SkipWithError("wrong fields");
  }
  state.SetItemsProcessed(state.iterations() * kFields);
}
BENCHMARK(BM_AddCampo);

// The floor: reading every column the builder reads, by name, on every row.
void BM_ReadColumns(benchmark::State& state) {
  lum::RecordsetPtr rs = Catalogue();
  for (auto _ : state) {
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
      for (const char* c : kColumns) {
        lum::Variant v = rs->Value(c);
        benchmark::DoNotOptimize(v);
      }
  }
  state.SetItemsProcessed(state.iterations() * kFields);
}
BENCHMARK(BM_ReadColumns);

}  // namespace

BENCHMARK_MAIN();
