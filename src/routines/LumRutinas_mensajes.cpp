// LumRutinas: the message window, the SQL viewer and the error members.
#include "lumapp/base/Convert.h"
#include "lumapp/base/Failure.h"
#include "lumapp/routines/Dialogs.h"
#include "lumapp/routines/FrmMsgBox.h"
#include "lumapp/routines/LumRutinas.h"
#include "lumapp/routines/OutSQL.h"

namespace lum {

void LumRutinas::ErrorClear(bool ClearVB) {
  ErrorId = 0;
  ErrorDescripcion.clear();
  ErrorSQL.clear();
  if (ClearVB) CurrentFailure().Clear();
}

uint8_t LumRutinas::MsgMio(const std::string& MsgTitulo, const std::string& MsgDescripcion,
                           const Variant& MsgOpciones, uint8_t IdxEnter, uint8_t IdxEscape,
                           int16_t AnchoBoton, const ObjectPtr& FormCall, int32_t ContextoAyuda,
                           const std::string& Sentencia) {
  // One window per call; no trap here: a failure (an option list that cannot be laid out, Null
  // options) reaches the caller before anything is shown.
  FrmMsgBox window;
  window.TituloDlg = MsgTitulo;
  window.MensajeDlg = MsgDescripcion;
  window.MsgBotones = MsgOpciones.IsMissing() ? std::string() : ToText(MsgOpciones);
  window.IdxDefault = IdxEnter;
  window.idxCancel = IdxEscape;
  window.AncBoton = AnchoBoton == 0 ? int16_t{1500} : AnchoBoton;
  window.Sen_SQL = Sentencia;
  if (ContextoAyuda != 0) window.HelpContextID = ContextoAyuda;
  window.Owner = FormCall;

  window.Load();
  CurrentDialogs().ShowModal(window);

  if (window.Descargado) return IdxEscape;
  const uint8_t result = window.IdxBoton;
  window.Unload();
  return result;
}

void LumRutinas::VerSQL(const std::string& Sentencia) {
  OutSQL window;
  window.Sentencia = Sentencia;
  window.Load();
  CurrentDialogs().ShowModal(window);
  if (window.Loaded()) window.Unload();
}

}  // namespace lum
