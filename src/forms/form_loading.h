#pragma once
// What both form loaders share: the trap they report through, the user's rights from the
// session's forms recordset, and the subtotal labels' width.
#include <string>

#include "lumapp/contracts/Recordset.h"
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

// When `cmp` is the section's unique-key field: the section's key delimiter and, when the field's
// position fits (configuration text leaves it at -1 unless given), the key's index.
void MarcarLlave(const cCampo& cmp, cSeccion& s);

// A subtotal label or format cut to the 30 characters of its column.
std::string Texto30(const std::string& s);

}  // namespace lum::forms
