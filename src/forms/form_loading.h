#pragma once
// What both form loaders share: the trap they report through, the user's rights from the
// session's forms recordset, and the subtotal labels' width.
#include <string>

#include "lumapp/contracts/Recordset.h"
#include "lumapp/contracts/companions/cEntornoDatos.h"
#include "lumapp/routines/Trap.h"
#include "lumapp/sections/cSeccion.h"

namespace lum::forms {

// The three-way report of the loaders (no title of its own), trapping outside debug mode.
Trap TrapDeCarga();

// A copy of the session's forms recordset on the row of CodForm, or none when no row has that
// code. A session without a forms recordset fails with 91.
RecordsetPtr FilaDeDerechos(const std::string& CodForm);

// The master's rights from the row's PermitirADD/EDIT/DELETE, each one step of `trap`.
void DerechosMaestro(Trap& trap, Recordset& fila, cSeccion& s);
// The detail's rights from the row's PermitirADDS/EDITS/DELETES, or the master's when `fila` is
// none.
void DerechosDetalle(Trap& trap, Recordset* fila, cSeccion& d, const cSeccion& m);

// The data environment the catalogue statements run on: the session's, or one over the form's
// own connection `cn` for a host that handed over only a connection (the statements of one
// operation must share one connection: a server variable, a transaction). Neither: 91.
cEntornoDatosPtr Entorno(const ConnectionPtr& cn);

// When `cmp` is the section's unique-key field: the section's key delimiter and, when the field's
// position fits (configuration text leaves it at -1 unless given), the key's index.
void MarcarLlave(const cCampo& cmp, cSeccion& s);

// Where the two catalogue loads differ (cFormulario::CargarDelCatalogo). The defaults are
// CargarConfBD's; CargarRes sets all four.
struct CargaCatalogo {
  bool codigoDeLaFila = false;             // CodForm = the row's IdForm
  bool sinFilaSigue = false;               // a code without a row still loads its fields
  bool derechosDelDetallePropios = false;  // the detail's plain rights under its own code, not
                                           // the S-suffixed rights of the form's row
  bool subtotalesPorOrden = false;         // subtotals: the form's fields with IdxST >= 0, not the
                                           // labelled fields of the detail (or of the form)
};

// A subtotal label or format cut to the 30 characters of its column.
std::string Texto30(const std::string& s);

}  // namespace lum::forms
