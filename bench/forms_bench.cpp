// Loading a whole form definition: a master of 200 fields with a 50-field detail and 10 subtotals.
//   CargarConfBD from an SQLite catalogue, against stepping the same catalogue statements with
//   plain sqlite3 and reading every column of every row;
//   CargarConfRES from configuration text, against reading the file and cutting it once into
//   sections, key/value lines and the values at "¬".
//
// A catalogue of 5,000 forms of 10 fields, every form opened in one session through AddForm, on
// SQLite and on MariaDB (the server named by LUM_TEST_MARIADB, as the tests take it; without it
// the MariaDB cases are skipped). Goal: every form opened in under 2 s on either backend, with
// the indexes the demo catalogue gives every catalogue. The floors run the same catalogue
// statements for every form on the plain client libraries (sqlite3, libmariadb), reading every
// value; on MariaDB also with each statement prepared once on the server, which is as far as any
// client gets with these statements.
#include <benchmark/benchmark.h>
#include <mysql.h>
#include <sqlite3.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "contracts/connection_url.h"
#include "form_catalogue.h"
#include "lumapp/base/Text.h"
#include "lumapp/contracts/AdoEnums.h"
#include "lumapp/contracts/Connection.h"
#include "lumapp/contracts/Recordset.h"
#include "lumapp/contracts/SqlScript.h"
#include "lumapp/contracts/companions/cEntornoDatos.h"
#include "lumapp/forms/cFormulario.h"
#include "lumapp/session/cAplicacion.h"
#include "lumapp/state/SessionState.h"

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
// Blanks (U+0020) off both ends, written here so that the floor owes nothing to the library.
std::string_view WithoutBlanks(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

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
      line = WithoutBlanks(line);
      if (line.empty() || line[0] == ';' || line[0] == '#') continue;
      if (line.front() == '[' && line.back() == ']') {
        ++sections;
        continue;
      }
      const size_t eq = line.find('=');
      if (eq == std::string_view::npos) continue;
      keys.push_back(WithoutBlanks(line.substr(0, eq)));
      std::string_view value = line.substr(eq + 1);
      values.push_back(value);
      if (value.find(sep) == std::string_view::npos) continue;
      pieces.clear();
      for (size_t at; (at = value.find(sep)) != std::string_view::npos;
           value = value.substr(at + sep.size()))
        pieces.push_back(WithoutBlanks(value.substr(0, at)));
      pieces.push_back(WithoutBlanks(value));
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

// ---- a catalogue of 5,000 forms ---------------------------------------------------------------
//
// samples/catalogue.sql (its tables, indexes and demo forms) plus 5,000 forms F0000..F4999 of 10
// fields each, the last one with a subtotal, the FECHA keyword, and a permission row of user
// "bench" each. On MariaDB the script replaces the catalogue tables of the database the URL
// names.

constexpr int kForms = 5000;
constexpr int kFormFields = 10;
constexpr const char* kUser = "bench";

enum class Backend { Sqlite, Mariadb };

std::string FormCode(int i) {
  char code[8];
  std::snprintf(code, sizeof code, "F%04d", i);
  return code;
}

const char* MariadbUrl() {
  const char* url = std::getenv("LUM_TEST_MARIADB");
  return url && *url ? url : nullptr;
}

void BuildBigCatalogue(lum::Connection& cn) {
  std::ifstream in(LUM_SOURCE_DIR "/samples/catalogue.sql", std::ios::binary);
  std::ostringstream script;
  script << in.rdbuf();
  lum::RunScript(cn, script.str());
  cn.Execute("START TRANSACTION");
  constexpr int kPerStatement = 250;
  for (int first = 0; first < kForms; first += kPerStatement) {
    std::string forms =
        "INSERT INTO formularios (IdForm, ObjetoSQL, Modulo, Tipo_Obj_SQL, FormPRG, Titulo, "
        "Tabla, Llave, PrimerEnfoque, SePuedeAgregar, SePuedeModificar, SePuedeEliminar, "
        "VerFormPred, TieneDetalles, Filtro, ContextoAyuda, MostrarHasta) VALUES ";
    std::string fields =
        "INSERT INTO campos (LlaveComb, IdForm, IndexC, NomCampo, Titulo, Tipo, Tabla, Campo, "
        "Origen, IdxST, EtiquetaST, AnchoTitST, AnchoST, OperacionST, FormatoST) VALUES ";
    std::string users =
        "INSERT INTO usuariosform (IdPermiso, CodForm, CodUser, Filtro, VER, INSERTAR, EDITAR, "
        "ELIMINAR) VALUES ";
    for (int i = first; i < first + kPerStatement; ++i) {
      const std::string c = FormCode(i), sep = i == first ? "" : ", ";
      forms += sep + "('" + c + "', 'obj_" + c + "', 1, 'TABLA', 'frm" + c + "', 'Formulario " + c +
               "', 'obj_" + c + "', 'CAMPO0', 0, 1, 1, 1, 1, 0, 'FECHA', 0, 0)";
      for (int k = 0; k < kFormFields; ++k) {
        const std::string n = std::to_string(k);
        fields += std::string(i == first && k == 0 ? "" : ", ") + "('" + c + "-CAMPO" + n + "', '" +
                  c + "', " + n + ", 'CAMPO" + n + "', 'Campo " + n + "', '" + kTipos[k % 5] +
                  "', 'obj_" + c + "', 'col" + n + "', '" + (k == 0 ? "LLAVE" : "Index") + "', " +
                  (k == kFormFields - 1 ? "1, 'Total', 900, 1200, 1, '#,##0.00')"
                                        : "NULL, NULL, NULL, NULL, NULL, NULL)");
      }
      users += sep + "(" + std::to_string(1000 + i) + ", '" + c + "', '" + kUser +
               "', NULL, 1, 1, 1, 1)";
    }
    cn.Execute(forms);
    cn.Execute(fields);
    cn.Execute(users);
  }
  cn.Execute("COMMIT");
}

// The catalogue on `b`, built on first use; none when the backend is not at hand.
lum::ConnectionPtr BigCatalogue(Backend b) {
  static lum::ConnectionPtr sqlite, mariadb;
  lum::ConnectionPtr& cn = b == Backend::Sqlite ? sqlite : mariadb;
  if (cn) return cn;
  if (b == Backend::Sqlite) {
    const std::string file = (Folder() / "big.db").string();
    std::ofstream{file};  // an empty file is an empty database
    cn = lum::Connection::Open("sqlite:" + file);
  } else {
    if (!MariadbUrl()) return nullptr;
    cn = lum::Connection::Open(MariadbUrl());
  }
  BuildBigCatalogue(*cn);
  return cn;
}

bool Opened(const lum::cFormularioPtr& f) {
  return f && f->Campos(1)->Count() == kFormFields && f->TieneST && f->ClnRsST &&
         f->ClnRsST->RecordCount() == 1 && f->SeccionM()->PermitirADD &&
         f->FiltroWhere.rfind(" WHERE Fecha = '", 0) == 0;
}

// One session: the user's forms recordset, then every form requested and opened.
void BM_OpenEveryForm(benchmark::State& state, Backend b) {
  lum::ConnectionPtr cn = BigCatalogue(b);
  if (!cn) {
    state.SkipWithError("LUM_TEST_MARIADB is not set");
    return;
  }
  for (auto _ : state) {
    auto app = std::make_unique<lum::cAplicacion>();
    app->EntornoDatos(std::make_shared<lum::cEntornoDatos>(cn));
    app->NombreUsuario(kUser);
    if (app->CargarFormsRS()->RecordCount() != kForms) {
      state.SkipWithError("the user's forms recordset is not whole");
      break;
    }
    bool whole = true;
    for (int i = 0; i < kForms && whole; ++i) {
      std::string item = "-1", prg, code = FormCode(i);
      whole = Opened(app->AddForm(item, prg, code));
    }
    if (!whole || app->FormsCargados().Count() != kForms) {
      state.SkipWithError("a form did not open whole");
      break;
    }
    state.PauseTiming();
    app.reset();
    lum::Session().FormsRS.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kForms);
}
BENCHMARK_CAPTURE(BM_OpenEveryForm, sqlite, Backend::Sqlite)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_OpenEveryForm, mariadb, Backend::Mariadb)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The statements of the floors: the permission rows and the detail links once, then for each
// form its row, its fields and its subtotals (on MariaDB after the subtotal mode is set, as the
// library sets it). `code` is written as a literal.
const char* const kPermisos =
    "SELECT uf.CodForm, mp.NombreModulo, f.Titulo, f.Filtro, uf.Filtro, uf.INSERTAR, "
    "uf.EDITAR, uf.ELIMINAR, f.SePuedeAgregar, f.SePuedeModificar, f.SePuedeEliminar, "
    "f.ObjetoSQL, uf.IdPermiso FROM formularios AS f "
    "INNER JOIN usuariosform AS uf ON f.IdForm = uf.CodForm "
    "INNER JOIN modulosprog AS mp ON mp.IdMod = f.Modulo "
    "WHERE uf.CodUser = 'bench' ORDER BY uf.CodForm, uf.IdPermiso";
const char* const kEnlaces = "SELECT IdForm, TieneDetalles, NomDet FROM formularios";
std::string FormStatement(int k, const std::string& code) {
  switch (k) {
    case 0:
      return "SELECT * FROM formularios WHERE IdForm = '" + code + "'";
    case 1:
      return "SELECT * FROM campos WHERE IdForm = '" + code + "' ORDER BY IndexC";
    default:
      return "SELECT IdxST, EtiquetaST, AnchoST, "
             "CASE WHEN OperacionST IS NULL OR OperacionST = '' THEN 1 ELSE OperacionST END "
             "AS OperacionST, AnchoTitST, FormatoST, IndexC, ValorST AS SumaST, "
             "ValorST AS CuentaST, ValorST AS PromedioST FROM campos WHERE IdForm = '" +
             code + "' AND EtiquetaST IS NOT NULL AND EtiquetaST <> '' ORDER BY IdxST";
  }
}
constexpr int kFormRows[] = {1, kFormFields, 1};

// The same on MariaDB, with the subtotal mode set before the subtotal query reads it, as the
// library sends them: the form's row, its fields, the mode, its subtotals. `code` is "?" for the
// prepared floor.
std::string ServerStatement(int k, const std::string& code) {
  const std::string literal = code == "?" ? code : "'" + code + "'";
  switch (k) {
    case 0:
      return "SELECT * FROM formularios WHERE IdForm = " + literal;
    case 1:
      return "SELECT * FROM campos WHERE IdForm = " + literal + " ORDER BY IndexC";
    case 2:
      return "SET @StBD = 0";
    default:
      return "SELECT IdxST, EtiquetaST, AnchoST, "
             "IF(OperacionST IS NULL OR OperacionST = '', 1, OperacionST) AS OperacionST, "
             "AnchoTitST, FormatoST, IF(@StBD, IdxST, IndexC) AS IndexC, ValorST AS SumaST, "
             "ValorST AS CuentaST, ValorST AS PromedioST FROM campos WHERE IdForm = " +
             literal + " AND EtiquetaST IS NOT NULL AND EtiquetaST <> '' ORDER BY IdxST";
  }
}
constexpr int kServerRows[] = {1, kFormFields, 0, 1};

// Steps `st` to its end reading every value; the number of rows.
int StepAll(sqlite3_stmt* st, int64_t& sum) {
  int rows = 0;
  const int n = sqlite3_column_count(st);
  while (sqlite3_step(st) == SQLITE_ROW) {
    ++rows;
    for (int c = 0; c < n; ++c) {
      switch (sqlite3_column_type(st, c)) {
        case SQLITE_INTEGER:
          sum += sqlite3_column_int64(st, c);
          break;
        case SQLITE_FLOAT:
          sum += static_cast<int64_t>(sqlite3_column_double(st, c));
          break;
        case SQLITE_TEXT: {
          const unsigned char* t = sqlite3_column_text(st, c);
          sum += sqlite3_column_bytes(st, c) + (t ? t[0] : 0);
          break;
        }
        default:
          break;
      }
    }
  }
  sqlite3_reset(st);
  return rows;
}

// The floor on SQLite: each statement prepared once, each form's code bound and stepped.
void BM_OpenEveryFormFloorSqlite(benchmark::State& state) {
  BigCatalogue(Backend::Sqlite);
  sqlite3* db = nullptr;
  if (sqlite3_open_v2((Folder() / "big.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) !=
      SQLITE_OK) {
    state.SkipWithError("cannot open the catalogue");
    return;
  }
  sqlite3_stmt* once[2] = {};
  sqlite3_stmt* each[3] = {};
  sqlite3_prepare_v2(db, kPermisos, -1, &once[0], nullptr);
  sqlite3_prepare_v2(db, kEnlaces, -1, &once[1], nullptr);
  for (int k = 0; k < 3; ++k) {
    std::string sql = FormStatement(k, "?");
    sql.replace(sql.find("'?'"), 3, "?");
    sqlite3_prepare_v2(db, sql.c_str(), -1, &each[k], nullptr);
  }
  for (auto _ : state) {
    int64_t sum = 0;
    bool whole = StepAll(once[0], sum) == kForms && StepAll(once[1], sum) >= kForms;
    for (int i = 0; i < kForms && whole; ++i) {
      const std::string code = FormCode(i);
      for (int k = 0; k < 3; ++k) {
        sqlite3_bind_text(each[k], 1, code.data(), static_cast<int>(code.size()), SQLITE_STATIC);
        whole = whole && StepAll(each[k], sum) == kFormRows[k];
      }
    }
    benchmark::DoNotOptimize(sum);
    if (!whole) {
      state.SkipWithError("rows missing");
      break;
    }
  }
  for (sqlite3_stmt* st : once) sqlite3_finalize(st);
  for (sqlite3_stmt* st : each) sqlite3_finalize(st);
  sqlite3_close_v2(db);
  state.SetItemsProcessed(state.iterations() * kForms);
}
BENCHMARK(BM_OpenEveryFormFloorSqlite)->Unit(benchmark::kMillisecond)->UseRealTime();

// Runs `sql` and reads every value of its result; the number of rows (0 for a statement
// without rows), or -1 on a failure.
int QueryAll(MYSQL* my, const std::string& sql, int64_t& sum) {
  if (mysql_real_query(my, sql.data(), sql.size()) != 0) return -1;
  if (mysql_field_count(my) == 0) return 0;
  MYSQL_RES* res = mysql_store_result(my);
  if (!res) return -1;
  const unsigned n = mysql_num_fields(res);
  int rows = 0;
  while (MYSQL_ROW row = mysql_fetch_row(res)) {
    ++rows;
    const unsigned long* len = mysql_fetch_lengths(res);
    for (unsigned c = 0; c < n; ++c) sum += row[c] ? static_cast<int64_t>(len[c]) + row[c][0] : 0;
  }
  mysql_free_result(res);
  return rows;
}

// A plain client connection to the server of LUM_TEST_MARIADB; nullptr (the case skipped) when
// there is none.
MYSQL* PlainClient(benchmark::State& state) {
  if (!BigCatalogue(Backend::Mariadb)) {
    state.SkipWithError("LUM_TEST_MARIADB is not set");
    return nullptr;
  }
  const lum::db::ConnectionUrl url = lum::db::ParseConnectionUrl(MariadbUrl());
  const char* envPassword = std::getenv("LUM_DB_PASSWORD");
  const std::string password = url.Password ? *url.Password : envPassword ? envPassword : "";
  MYSQL* my = mysql_init(nullptr);
  mysql_optionsv(my, MYSQL_SET_CHARSET_NAME, "utf8mb4");
  if (!mysql_real_connect(my, url.Host.empty() ? "localhost" : url.Host.c_str(), url.User.c_str(),
                          password.c_str(), url.Database.c_str(), url.Port,
                          url.Socket.empty() ? nullptr : url.Socket.c_str(), 0)) {
    state.SkipWithError("cannot connect to the server");
    mysql_close(my);
    return nullptr;
  }
  return my;
}

// The session's reads by text on `my`, then each form's four statements through
// `run(k, code, sum)`, which answers the rows statement k gave (-1 on a failure).
template <class Run>
void EveryFormOnServer(benchmark::State& state, MYSQL* my, Run run) {
  for (auto _ : state) {
    int64_t sum = 0;
    bool whole = QueryAll(my, kPermisos, sum) == kForms && QueryAll(my, kEnlaces, sum) >= kForms;
    for (int i = 0; i < kForms && whole; ++i) {
      std::string code = FormCode(i);
      for (int k = 0; k < 4 && whole; ++k) whole = run(k, code, sum) == kServerRows[k];
    }
    benchmark::DoNotOptimize(sum);
    if (!whole) {
      state.SkipWithError("rows missing");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * kForms);
}

// The floor on MariaDB: the same statements as text queries on one connection, every result
// stored and read.
void BM_OpenEveryFormFloorMariadb(benchmark::State& state) {
  MYSQL* my = PlainClient(state);
  if (!my) return;
  EveryFormOnServer(state, my, [&](int k, std::string& code, int64_t& sum) {
    return QueryAll(my, ServerStatement(k, code), sum);
  });
  mysql_close(my);
}
BENCHMARK(BM_OpenEveryFormFloorMariadb)->Unit(benchmark::kMillisecond)->UseRealTime();

// A server-side prepared statement, executed and every value of every row read as text.
struct Prepared {
  MYSQL_STMT* st = nullptr;
  std::vector<MYSQL_BIND> out;
  std::vector<std::array<char, 256>> buffers;
  std::vector<unsigned long> lengths;
  std::vector<my_bool> nulls;

  bool Prepare(MYSQL* my, const std::string& sql) {
    st = mysql_stmt_init(my);
    if (!st || mysql_stmt_prepare(st, sql.data(), sql.size()) != 0) return false;
    const unsigned n = mysql_stmt_field_count(st);
    out.assign(n, MYSQL_BIND{});
    buffers.resize(n);
    lengths.assign(n, 0);
    nulls.assign(n, 0);
    for (unsigned c = 0; c < n; ++c) {
      out[c].buffer_type = MYSQL_TYPE_STRING;
      out[c].buffer = buffers[c].data();
      out[c].buffer_length = buffers[c].size();
      out[c].length = &lengths[c];
      out[c].is_null = &nulls[c];
    }
    return n == 0 || mysql_stmt_bind_result(st, out.data()) == 0;
  }
  // Runs it with `code` bound when it takes a parameter; the rows, or -1 on a failure.
  int Run(std::string& code, int64_t& sum) {
    MYSQL_BIND in{};
    unsigned long size = code.size();
    in.buffer_type = MYSQL_TYPE_STRING;
    in.buffer = code.data();
    in.buffer_length = size;
    in.length = &size;
    if (mysql_stmt_param_count(st) && mysql_stmt_bind_param(st, &in) != 0) return -1;
    if (mysql_stmt_execute(st) != 0 || mysql_stmt_store_result(st) != 0) return -1;
    int rows = 0;
    for (int r; (r = mysql_stmt_fetch(st)) == 0 || r == MYSQL_DATA_TRUNCATED;) {
      ++rows;
      for (size_t c = 0; c < out.size(); ++c)
        if (!nulls[c]) sum += static_cast<int64_t>(lengths[c]) + buffers[c][0];
    }
    mysql_stmt_free_result(st);
    return rows;
  }
  ~Prepared() {
    if (st) mysql_stmt_close(st);
  }
};

// What any client can reach with these statements: each prepared once on the server and
// executed with the form's code bound (no statement text parsed per form, results in the binary
// protocol). Not what the library does; it shows how far the statements themselves go.
void BM_OpenEveryFormFloorMariadbPrepared(benchmark::State& state) {
  MYSQL* my = PlainClient(state);
  if (!my) return;
  {
    std::array<Prepared, 4> each;
    bool prepared = true;
    for (int k = 0; k < 4; ++k) prepared = prepared && each[k].Prepare(my, ServerStatement(k, "?"));
    if (prepared) {
      EveryFormOnServer(state, my, [&](int k, std::string& code, int64_t& sum) {
        return each[static_cast<size_t>(k)].Run(code, sum);
      });
    } else {
      state.SkipWithError("cannot prepare the statements");
    }
  }
  mysql_close(my);
}
BENCHMARK(BM_OpenEveryFormFloorMariadbPrepared)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
