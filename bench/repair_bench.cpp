// The field index repair of a 200-field form whose data set differs in 20 places (10 fields moved,
// 5 columns renamed, 5 columns new), against its floor: the same statements run by hand on the
// same connection in one transaction. Each iteration starts from a fresh catalogue (untimed).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "lumapp/contracts/AdoEnums.h"
#include "lumapp/contracts/Connection.h"
#include "lumapp/contracts/Recordset.h"
#include "lumapp/contracts/companions/cEntornoDatos.h"
#include "lumapp/forms/cFormulario.h"
#include "lumapp/routines/Dialogs.h"
#include "lumapp/routines/FrmMsgBox.h"
#include "lumapp/state/SessionState.h"

namespace {

// Times ArreglarIndexC on a 200-field form and, beside it, a plain list of SQL statements that
// brings the tables to the same state. Columns() is the one description of the altered column
// order: DataSet() turns it into a recordset for the repair and Statements() takes the new names
// from it, while Repaired() judges the result of both. Setup fills the global session before a run
// and clears its pointers afterwards. Catalogue() has to rebuild the tables before every pass,
// because a finished pass leaves 205 rows and the hand-written INSERTs would then hit existing
// keys.
constexpr int kFields = 200;

std::string Name(int i) { return "C" + std::to_string(1000 + i); }

// The column at each position of the data set: fields 0-9 swapped in pairs, fields 20-24 renamed
// in place, five new columns at the end.
std::vector<std::string> Columns() {
  std::vector<std::string> c;
  for (int i = 0; i < kFields; ++i) c.push_back(Name(i));
  // Positions 0 and 1 become C1001 and C1000, and so on up to 8 and 9, so ten fields move while
  // the set of names stays the same.
  for (int i = 0; i < 10; i += 2) std::swap(c[i], c[i + 1]);
  for (int i = 20; i < 25; ++i) c[i] = "R" + std::to_string(i);
  // These land at positions 200 to 204, after the last field the catalogue knows.
  for (int i = 0; i < 5; ++i) c.push_back("N" + std::to_string(i));
  return c;
}

// Both tables are dropped first because the connection outlives the iteration, and with it the
// in-memory database and the rows changed by the previous pass.
void Catalogue(lum::Connection& cn) {
  cn.Execute("DROP TABLE IF EXISTS campos");
  cn.Execute("DROP TABLE IF EXISTS formularios");
  cn.Execute(
      "CREATE TABLE formularios (IdForm VARCHAR(20) PRIMARY KEY, ObjetoSQL VARCHAR(60), Modulo "
      "INTEGER, Tipo_Obj_SQL VARCHAR(20), FormPrg VARCHAR(40), Titulo VARCHAR(80), Tabla "
      "VARCHAR(80), Llave VARCHAR(40), PrimerEnfoque INTEGER, Llave1 VARCHAR(40), Llave2 "
      "VARCHAR(40), IdComplemento INTEGER, VerFormPred BOOLEAN, TieneDetalles BOOLEAN, NomDet "
      "VARCHAR(60), NomCampoPri VARCHAR(40), NomCampoSec VARCHAR(40), QueryST TEXT, Filtro TEXT, "
      "ContextoAyuda INTEGER, MostrarHasta INTEGER)");
  cn.Execute(
      "CREATE TABLE campos (LlaveComb VARCHAR(60) COLLATE NOCASE PRIMARY KEY, IdForm VARCHAR(20), "
      "IndexC INTEGER, NomCampo VARCHAR(30), Titulo VARCHAR(60), Formato VARCHAR(30), Ancho "
      "INTEGER, AnchoTitulo INTEGER, B_AnchoDescrip INTEGER, LongitudMin INTEGER, Alto INTEGER, "
      "AccionENTER VARCHAR(20), Estilo VARCHAR(20), FormaGenerar VARCHAR(20), Formula TEXT, "
      "FormOrigen VARCHAR(20), Tabla VARCHAR(60), Campo VARCHAR(60), Origen VARCHAR(30), Tipo "
      "VARCHAR(20), B_TipoOrigen VARCHAR(20), B_SQL TEXT, B_IdCampoDep INTEGER, B_IdCampoDev "
      "INTEGER, B_AnchoColumnas VARCHAR(60), B_Cantcampos INTEGER, B_ForzarLista BOOLEAN, "
      "Alineacion INTEGER, ValorPredeterminado VARCHAR(60), MensajeBE VARCHAR(100), IdxST "
      "INTEGER, EtiquetaST VARCHAR(40), AnchoTitST DOUBLE, AnchoST DOUBLE, OperacionST INTEGER, "
      "FormatoST VARCHAR(30), ValorST DECIMAL(19,4) DEFAULT 0)");
  cn.Execute(
      "INSERT INTO formularios (IdForm, ObjetoSQL, Tabla, Llave, TieneDetalles) VALUES ('BIG', "
      "'grande', 'grande', 'C1000', 0)");
  std::string sql = "INSERT INTO campos (LlaveComb, IdForm, IndexC, NomCampo, Tipo, Tabla, Campo, "
                    "Origen) VALUES ";
  for (int i = 0; i < kFields; ++i) {
    // Only the first row goes without the leading comma, which makes one INSERT of 200 rows. For i
    // = 1 the text added is ", ('BIG-C1001', 'BIG', 1, 'C1001', 'TEXTO', 'grande', 'C1001',
    // 'Index')".
    sql += (i ? ", ('BIG-" : "('BIG-") + Name(i) + "', 'BIG', " + std::to_string(i) + ", '" +
           Name(i) + "', 'TEXTO', 'grande', '" + Name(i) + "', 'Index')";
  }
  cn.Execute(sql);
}

// The result has 205 fields in the order of Columns() and no rows; the fields are appended before
// Open, as ADO requires of a recordset built in memory.
lum::RecordsetPtr DataSet() {
  auto rs = std::make_shared<lum::Recordset>();
  for (const std::string& c : Columns()) rs->Fields().Append(c, lum::adVarWChar, 30);
  rs->Open();
  return rs;
}

// Presses "Cambiar por ..." on every question.
class Change : public lum::Dialogs {
 public:
  lum::MsgBoxResult MessageBox(const std::string&, lum::MsgBoxButtons, lum::MsgBoxIcon,
                               const std::string&) override {
    return lum::MsgBoxResult::OK;
  }
  void ShowModal(lum::FrmMsgBox& w) override {
    w.Load();
    // Button 0 is chosen whatever the question, so the run needs no user and takes the same path
    // each time.
    w.ClickButton(0);
  }
  void ShowModal(lum::OrigenFilas&) override {}
  void ShowModal(lum::OutSQL&) override {}
  lum::MousePointer Pointer() const override { return lum::MousePointer::Default; }
  void Pointer(lum::MousePointer) override {}
};

// The statements the repair runs for this data set, in its order.
std::vector<std::string> Statements() {
  const std::vector<std::string> cols = Columns();
  std::vector<std::string> s;
  for (int i = 0; i < kFields; ++i) {
    const std::string id = "'BIG-" + Name(i) + "'";
    if (i >= 20 && i < 25) {
      // A rename keeps the key: field 20 is still the row BIG-C1020 afterwards, with R20 as its
      // NomCampo.
      s.push_back("UPDATE campos SET NomCampo = '" + cols[i] + "' WHERE LlaveComb = " + id);
      continue;
    }
    int at = i;
    // An even field moves one up and an odd one moves one down: field 2 goes to position 3 and
    // field 3 to position 2, matching the swaps in Columns().
    if (i < 10) at = i % 2 ? i - 1 : i + 1;
    // Fields that did not move are written too, with the index they already have, so this loop
    // yields 200 statements: 195 index updates and 5 renames.
    s.push_back("UPDATE campos SET IndexC = " + std::to_string(at) + " WHERE LlaveComb = " + id);
  }
  for (int k = 0; k < 5; ++k) {
    const std::string n = "'N" + std::to_string(k) + "'";
    const std::string i = std::to_string(kFields + k);
    // On a fresh catalogue no row has this key, so the UPDATE changes nothing and the INSERT after
    // it creates the row. The five pairs bring the list to 210 statements.
    s.push_back("UPDATE campos SET IndexC = " + i + ", NomCampo = " + n +
                ", Ancho = 0, B_AnchoDescrip = 2000, AnchoTitulo = 1800, Titulo = " + n +
                ", Alineacion = 0, Estilo = 'NORMAL', FormaGenerar = 'DIGITAR', Tabla = 'grande', "
                "Campo = " + n + ", Tipo = 'TextoSL', Origen = 'Index', IdForm = 'BIG' WHERE "
                "LlaveComb = 'BIG-N" + std::to_string(k) + "'");
    s.push_back(
        "INSERT INTO campos (IndexC, NomCampo, Ancho, B_AnchoDescrip, AnchoTitulo, Titulo, "
        "Alineacion, Estilo, FormaGenerar, Tabla, Campo, Tipo, Origen, IdForm, LlaveComb) VALUES "
        "(" + i + ", " + n + ", 0, 2000, 1800, " + n + ", 0, 'NORMAL', 'DIGITAR', 'grande', " + n +
        ", 'TextoSL', 'Index', 'BIG', 'BIG-N" + std::to_string(k) + "')");
  }
  return s;
}

// The catalogue after the repair: 205 rows, the positions 0..204 once each, the renamed names.
bool Repaired(const lum::ConnectionPtr& cn) {
  auto rs = std::make_shared<lum::Recordset>();
  // Original names start with C and added ones with N, so the LIKE 'R%' sum counts just the
  // renamed fields.
  rs->Open(
      "SELECT COUNT(*) AS n, SUM(IndexC) AS s, SUM(CASE WHEN NomCampo LIKE 'R%' THEN 1 ELSE 0 END) "
      "AS r, COUNT(DISTINCT IndexC) AS d FROM campos WHERE IdForm = 'BIG'",
      cn);
  const int n = kFields + 5;
  // With n = 205 the indexes must be 205 different values adding up to 205 * 204 / 2 = 20910, so a
  // duplicate or a gap shows up in d or s.
  return rs->Value("n").ToText() == std::to_string(n) &&
         rs->Value("d").ToText() == std::to_string(n) &&
         rs->Value("s").ToText() == std::to_string(n * (n - 1) / 2) &&
         rs->Value("r").ToText() == "5";
}

// Owns the connection and dialogs for one benchmark run. The members are initialised before the
// constructor body, which hands them to the session, so their order of creation matters.
struct Setup {
  lum::ConnectionPtr cn = lum::Connection::Open("sqlite::memory:");
  std::shared_ptr<Change> dialogs = std::make_shared<Change>();
  Setup() {
    lum::Session().Dialogs = dialogs;
    lum::Session().EntornoDatos = std::make_shared<lum::cEntornoDatos>(cn);
    lum::Session().ModoDepuracion = true;
    auto forms = std::make_shared<lum::Recordset>();
    forms->Fields().Append("CodForm", lum::adVarWChar, 20);
    forms->Open();
    lum::Session().FormsRS = forms;
  }
  // The session is global and would otherwise keep the dialogs, the data environment and the form
  // list alive after the run.
  ~Setup() {
    lum::Session().Dialogs.reset();
    lum::Session().EntornoDatos.reset();
    lum::Session().FormsRS.reset();
  }
};

void BM_ArreglarIndexC(benchmark::State& state) {
  Setup s;
  const lum::RecordsetPtr ds = DataSet();
  for (auto _ : state) {
    state.PauseTiming();
    Catalogue(*s.cn);
    auto f = std::make_shared<lum::cFormulario>();
    f->CN = s.cn;
    // The count is checked before the clock starts, so a partly loaded form fails the run instead
    // of giving a short time.
    const bool loaded = f->CargarConf("BIG") && f->SeccionM()->Campos()->Count() == kFields;
    state.ResumeTiming();
    const bool ok = loaded && f->ArreglarIndexC(ds);
    state.PauseTiming();
    // Looks at the loaded form as well as the tables: field C1000 must now have index 1, and the
    // field keyed BIG-C1020 must be called R20.
    if (!ok || !Repaired(s.cn) || f->SeccionM()->Campos()->Count() != kFields + 5 ||
        f->SeccionM()->Campos()->Item("BIG-C1000")->Index != 1 ||
        f->SeccionM()->Campos()->Item("BIG-C1020")->Nombre != "R20") {
      // SkipWithError only marks the run as failed; the break is what leaves the loop.
      state.SkipWithError("the repair did not give the expected catalogue and fields");
      break;
    }
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ArreglarIndexC)->Unit(benchmark::kMicrosecond);

// The floor: the same statements by hand, on the same connection, in one transaction.
void BM_SameStatementsByHand(benchmark::State& state) {
  Setup s;
  // The texts are built once, outside the loop, so the floor measures their execution and not the
  // string work.
  const std::vector<std::string> sql = Statements();
  for (auto _ : state) {
    state.PauseTiming();
    Catalogue(*s.cn);
    state.ResumeTiming();
    s.cn->Execute("START TRANSACTION");
    for (const std::string& st : sql) s.cn->Execute(st);
    s.cn->Execute("COMMIT");
    state.PauseTiming();
    if (!Repaired(s.cn)) {
      state.SkipWithError("the statements did not give the expected catalogue");
      break;
    }
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SameStatementsByHand)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
