#pragma once
// Sections for the record-editing and SQL tests, built as the configuration-text loader builds
// them: one AddCampoRes line per field (so the field map's IndexC values start at -1, as text
// definitions have them), fixed regional settings and scripted dialogs.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "lumapp/base/Regional.h"
#include "lumapp/base/Text.h"
#include "lumapp/contracts/AdoEnums.h"
#include "lumapp/contracts/Recordset.h"
#include "lumapp/sections/cSeccion.h"
#include "lumapp/state/SessionState.h"
#include "support/ScriptedDialogs.h"

namespace lum {
// Variants in failure messages: kind and text form.
inline void PrintTo(const Variant& v, std::ostream* os) {
  *os << "kind " << int(v.Type());
  if (!v.IsObject() && !v.IsMissing()) *os << " \"" << v.ToText() << "\"";
}
}  // namespace lum

namespace lum::test {

// One field: name, type word, table, column, Origen, default, FormaGenerar.
struct Def {
  Def(std::string n, std::string t = "TEXTO", std::string tb = "", std::string c = "",
      std::string o = "", std::string p = "", std::string fg = "")
      : nombre(std::move(n)),
        tipo(std::move(t)),
        tabla(std::move(tb)),
        campo(std::move(c)),
        origen(std::move(o)),
        pred(std::move(p)),
        formaGenerar(std::move(fg)) {}
  std::string nombre, tipo, tabla, campo, origen, pred, formaGenerar;
};

inline cSeccionPtr SeccionDe(const std::vector<Def>& defs, const std::string& form = "F") {
  auto s = std::make_shared<cSeccion>();
  s->CodForm = form;
  s->Campos()->IdForm(form);
  const std::string sep = Utf8(kNot);
  const std::string nombres = "NOMCAMPO" + sep + "TIPO" + sep + "TABLA" + sep + "CAMPO" + sep +
                              "ORIGEN" + sep + "VALORPRED" + sep + "FORMAGENERAR";
  for (const Def& d : defs) {
    const std::string valores = d.nombre + sep + d.tipo + sep + d.tabla + sep + d.campo + sep +
                                d.origen + sep + d.pred + sep + d.formaGenerar;
    EXPECT_TRUE(s->Campos()->AddCampoRes(valores, nombres)) << d.nombre;
  }
  return s;
}

// An in-memory recordset of one row standing on it; each column typed after its value.
inline RecordsetPtr UnaFila(const std::vector<std::pair<std::string, Variant>>& cols) {
  auto rs = std::make_shared<Recordset>();
  for (const auto& [name, v] : cols) {
    const VarType t = v.Type();
    const int type = t == VarType::Boolean ? adBoolean
                     : t == VarType::Date  ? adDate
                     : v.IsNumeric()       ? adDouble
                                           : adVarWChar;
    rs->Fields().Append(name, type, type == adVarWChar ? 100 : 0, adFldIsNullable);
  }
  rs->Open();
  rs->AddNew();
  for (const auto& [name, v] : cols) rs->Value(name, v);
  rs->Update();
  rs->MoveFirst();
  return rs;
}

// Scripted dialogs, default regional settings and debug mode off while a test runs.
class SeccionesEntorno {
 public:
  SeccionesEntorno()
      : dialogs(std::make_shared<ScriptedDialogs>()),
        use_(dialogs),
        savedRegional_(Regional::Current()),
        savedDebug_(Session().ModoDepuracion) {
    Regional::Current() = Regional{};
    Session().ModoDepuracion = false;
  }
  ~SeccionesEntorno() {
    Session().ModoDepuracion = savedDebug_;
    Regional::Current() = savedRegional_;
  }
  std::shared_ptr<ScriptedDialogs> dialogs;

 private:
  UseDialogs use_;
  Regional savedRegional_;
  bool savedDebug_;
};

}  // namespace lum::test
