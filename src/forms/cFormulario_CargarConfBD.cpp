// cFormulario::CargarConfBD and CargarRes: a form definition from the catalogue tables formularios
// and campos, the user's rights from the session's forms recordset and the subtotals through the
// data environment. Both run one routine, CargarDelCatalogo; CargaCatalogo says where they differ.
#include "base/null_default.h"
#include "forms/form_loading.h"
#include "lumapp/base/Convert.h"
#include "lumapp/base/Failure.h"
#include "lumapp/base/Text.h"
#include "lumapp/contracts/SqlLiterals.h"
#include "lumapp/contracts/companions/cEntornoDatos.h"
#include "lumapp/forms/cFormulario.h"
#include "lumapp/routines/LumRutinas.h"
#include "lumapp/state/SessionState.h"

namespace lum {

namespace {

RecordsetPtr Consulta(const std::string& sql, const ConnectionPtr& cn, int bloqueo) {
  auto rs = std::make_shared<Recordset>();
  rs->Open(sql, cn, adOpenStatic, bloqueo);
  return rs;
}

bool TieneFilas(const RecordsetPtr& rs) {
  return rs && rs->State() == adStateOpen && rs->RecordCount() > 0;
}

void Cerrar(const RecordsetPtr& rs) {
  if (rs && rs->State() == adStateOpen) rs->Close();
}

// The fields of form `idForm` from campos, in IndexC order, into section `s`. The unique-key field
// gives the section its key index and delimiter (the last match wins).
void CargarCampos(Trap& trap, const ConnectionPtr& cn, const std::string& idForm, cSeccion& s) {
  RecordsetPtr rs;
  const std::string sql =
      "SELECT * FROM campos WHERE IdForm = " + SqlText(idForm) + " ORDER BY IndexC";
  if (!trap([&] { rs = Consulta(sql, cn, adLockReadOnly); })) return;
  if (!TieneFilas(rs)) {
    Cerrar(rs);
    return;
  }
  const cCamposPtr& campos = s.Campos();
  for (;;) {
    bool fin = true;
    // A loop test that fails ends the loop, whatever the answer.
    if (!trap([&] { fin = rs->Eof(); }) || fin) break;
    cCampoPtr cmp;
    trap([&] { cmp = campos->AddCampo(*rs); });
    if (cmp) {
      forms::MarcarLlave(*cmp, s);
    }
    if (!trap([&] { rs->MoveNext(); })) break;
  }
  Cerrar(rs);
}

void Ejecutar(cEntornoDatos& ed, const std::string& sql) {
  if (!ed.Ejecutar(sql, 0, "")) {
    Raise(ed.UltimoError().Number, ed.UltimoError().Description);
  }
}

// True when the campos table lacks the subtotal value column.
bool FaltaValorST(cEntornoDatos& ed) {
  try {
    RecordsetPtr rs = ed.Abrir("SELECT * FROM campos WHERE 1 = 0", adOpenStatic, adLockReadOnly);
    const bool falta = !rs->Fields().Exists("ValorST");
    rs->Close();
    return falta;
  } catch (const Failure&) {
    return false;
  }
}

// The subtotal rows copied into the subtotal layout; none when the query gave no row.
RecordsetPtr CopiarSubtotales(Recordset& q) {
  if (q.RecordCount() == 0) return nullptr;
  RecordsetPtr st = cFormulario::NuevoRsST();
  const auto copiar = [&](const char* c) { st->Value(c, q.Value(c)); };
  for (q.MoveFirst(); !q.Eof(); q.MoveNext()) {
    st->AddNew();
    copiar("IdxST");
    copiar("IndexC");
    const Variant etiqueta = q.Value("EtiquetaST");
    st->Value("EtiquetaST", etiqueta.IsNull() ? etiqueta : Variant(forms::Texto30(ToText(etiqueta))));
    copiar("AnchoTitST");
    copiar("AnchoST");
    copiar("OperacionST");
    const Variant formato = q.Value("FormatoST");
    st->Value("FormatoST", formato.IsNull() ? formato : Variant(forms::Texto30(ToText(formato))));
    copiar("SumaST");
    copiar("CuentaST");
    copiar("PromedioST");
    st->Update();
  }
  st->MoveFirst();
  return st;
}

}  // namespace

bool cFormulario::CargarConfBD() {
  static constexpr forms::CargaCatalogo kConfBD{};
  return CargarDelCatalogo(CodForm, kConfBD);
}

bool cFormulario::CargarRes(const std::string& CodigoForm, const std::string& NameFile) {
  (void)NameFile;  // accepted and ignored
  static constexpr forms::CargaCatalogo kRes{.codigoDeLaFila = true,
                                             .sinFilaSigue = true,
                                             .derechosDelDetallePropios = true,
                                             .subtotalesPorOrden = true};
  // The code is the form's before anything else, so that the subtotals of a code without a row
  // are those of that code, not of whatever code the definition held before.
  CodForm = CodigoForm;
  return CargarDelCatalogo(CodigoForm, kRes);
}

bool cFormulario::CargarDelCatalogo(const std::string& codigo, const forms::CargaCatalogo& v) {
  Trap trap = forms::TrapDeCarga();
  const ConnectionPtr cn = CN;

  // The master row.
  RecordsetPtr rs;
  trap([&] {
    rs = Consulta("SELECT * FROM formularios WHERE IdForm = " + SqlText(codigo), cn,
                  adLockPessimistic);
  });
  if (trap.Left()) return false;
  const bool hayMaestro = TieneFilas(rs);
  // CargarConfBD: a code without a row loads nothing and the definition is not handed out.
  if (!hayMaestro && !v.sinFilaSigue) {
    Cerrar(rs);
    return false;
  }
  const cSeccionPtr& m = SeccionM();
  if (hayMaestro) {
    trap([&] { rs->MoveFirst(); });
    if (v.codigoDeLaFila) trap([&] { CodForm = ToText(rs->Value("IdForm")); });
    trap.Steps([&] { FormPrg = TextOr(rs->Value("FormPrg")); },
               [&] { Modulo = ByteOr(rs->Value("Modulo")); },
               [&] { Titulo = TextOr(rs->Value("Titulo")); },
               [&] { QueryST = TextOr(rs->Value("QueryST")); },
               [&] { FiltroForm = TextOr(rs->Value("Filtro")); },
               [&] { IdComplemento = ByteOr(rs->Value("IdComplemento"), 255); },
               [&] { ContextoAyuda = Int32Or(rs->Value("ContextoAyuda")); });
    RecordsetPtr fila;
    trap([&] { fila = forms::FilaDeDerechos(CodForm); });
    if (fila) forms::DerechosMaestro(trap, *fila, *m);
    trap([&] { m->Cargar(*rs); });
  }
  Cerrar(rs);
  if (trap.Left()) return false;

  CargarCampos(trap, cn, codigo, *m);
  if (trap.Left()) return false;

  // The detail form, found by the object its master names.
  if (m->TieneSub) {
    const cSeccionPtr& d = SeccionD();
    RecordsetPtr rd;
    trap([&] {
      rd = Consulta("SELECT * FROM formularios WHERE ObjetoSQL = " + SqlText(m->ObjetoSqlSub), cn,
                    adLockPessimistic);
    });
    if (trap.Left()) return false;
    const bool hayDetalle = TieneFilas(rd);
    if (hayDetalle) {
      RecordsetPtr fila;
      if (v.derechosDelDetallePropios) {
        // The user's rights on the detail form itself, under its own code.
        if (trap([&] { fila = forms::FilaDeDerechos(ToText(rd->Value("IdForm"))); })) {
          if (fila) {
            forms::DerechosMaestro(trap, *fila, *d);
          } else {
            forms::DerechosDetalle(trap, nullptr, *d, *m);
          }
        }
      } else if (trap([&] { fila = forms::FilaDeDerechos(CodForm); })) {
        // The user's detail rights on the form itself, not on the detail form.
        forms::DerechosDetalle(trap, fila.get(), *d, *m);
      }
      trap([&] { d->Cargar(*rd); });
    }
    Cerrar(rd);
    if (trap.Left()) return false;
    if (hayDetalle) CargarCampos(trap, cn, d->CodForm, *d);
    if (trap.Left()) return false;
  }

  // Subtotals.
  std::shared_ptr<cEntornoDatos> ed;
  trap([&] { ed = forms::Entorno(cn); });
  if (trap.Left()) return false;
  if (!ed) return true;
  trap([&] { Ejecutar(*ed, QueryST.empty() ? "SET @StBD = 0" : "SET @StBD = -1"); });
  if (trap.Left()) return false;

  const std::string seleccion =
      "SELECT IdxST, EtiquetaST, AnchoST, "
      "IF(OperacionST IS NULL OR OperacionST = '', 1, OperacionST) AS OperacionST, "
      "AnchoTitST, FormatoST, IF(@StBD, IdxST, IndexC) AS IndexC, "
      "ValorST AS SumaST, ValorST AS CuentaST, ValorST AS PromedioST FROM campos WHERE IdForm = ";
  // CargarRes: the form's own fields that have an order number; CargarConfBD: the labelled fields
  // of the detail when there is one, else of the form.
  const std::string sqlST =
      v.subtotalesPorOrden
          ? seleccion + SqlText(CodForm) + " AND IdxST >= 0 ORDER BY IdxST"
          : seleccion + SqlText(m->TieneSub ? SeccionD()->CodForm : CodForm) +
                " AND EtiquetaST IS NOT NULL AND EtiquetaST <> '' ORDER BY IdxST";

  bool reparado = false;
  for (;;) {
    RecordsetPtr q;
    try {
      q = ed->Abrir(sqlST, adOpenKeyset, adLockOptimistic, false, true);
    } catch (const Failure& f) {
      CurrentFailure().Set(f);
      if (!reparado && FaltaValorST(*ed)) {
        // The one failure the subtotal question answers: the value column is missing. It is
        // offered once; a repair that does not help ends in the ordinary report.
        const uint8_t r = Rutinas().MsgMio(
            "Error configurando SubTotales",
            "Esto impedira calcular correctamente los SubTotales en el Formulario",
            Variant("Reparar; Ignorar; Salir"), 0, 1);
        if (r == 1) return true;
        if (r != 0) return false;
        reparado = true;
        if (!trap([&] {
              Ejecutar(*ed,
                       "ALTER TABLE campos ADD COLUMN ValorST decimal(19,4) default '0.0000';");
            })) {
          return !trap.Left();  // the load goes on without subtotals
        }
        continue;
      }
      if (!trap.Traps()) throw;
      // Any other failure: the ordinary report of opening it again (Retry repeats, Ignore keeps
      // the subtotals as they were).
      trap([&] { q = ed->Abrir(sqlST, adOpenKeyset, adLockOptimistic, false, true); });
      if (trap.Left()) return false;
      if (!q) return true;
    }
    RecordsetPtr st;
    if (trap([&] { st = CopiarSubtotales(*q); })) {
      ClnRsST = st;
      TieneST = st != nullptr;
    }
    Cerrar(q);
    return !trap.Left();
  }
}

}  // namespace lum
