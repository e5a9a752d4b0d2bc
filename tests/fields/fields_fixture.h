#pragma once
// Shared by the field-collection tests: scripted dialogs, a fixed clock and regional settings,
// and fixed session variables, all put back afterwards.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "lumapp/base/Date.h"
#include "lumapp/base/Regional.h"
#include "lumapp/fields/cCampos.h"
#include "lumapp/state/SessionState.h"
#include "support/ScriptedDialogs.h"

namespace lum::test {

class FieldsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dialogs = std::make_shared<ScriptedDialogs>();
    use = std::make_unique<UseDialogs>(dialogs);
    savedRegional = Regional::Current();
    Regional::Current() = Regional{};  // ".", dd/MM/yyyy, HH:mm:ss
    Clock::Fix(Date::FromParts(2024, 3, 5, 14, 7, 9));
    SessionState& s = Session();
    savedDebug = s.ModoDepuracion;
    s.ModoDepuracion = false;
    s.FECHAPROG = Date::FromParts(2024, 2, 29);
    s.PUESTO = 3;
    s.MESABIERTO = "2024-02";
    campos = std::make_shared<cCampos>();
  }
  void TearDown() override {
    campos.reset();
    SessionState& s = Session();
    s.ModoDepuracion = savedDebug;
    s.FECHAPROG = Date();
    s.PUESTO = 0;
    s.MESABIERTO.clear();
    Clock::Release();
    Regional::Current() = savedRegional;
    use.reset();
  }

  // The texts of the fixed clock and session date in the default regional settings.
  static constexpr const char* kFechaProg = "29/02/2024";
  static constexpr const char* kHoy = "05/03/2024";
  static constexpr const char* kHora = "14:07:09";

  std::shared_ptr<ScriptedDialogs> dialogs;
  std::unique_ptr<UseDialogs> use;
  std::shared_ptr<cCampos> campos;
  Regional savedRegional;
  bool savedDebug = false;
};

// The three-way report of the builders for failure `number`.
inline std::string Reporte(int32_t number) {
  return "Ocurrio el error " + std::to_string(number) + ": ";
}

}  // namespace lum::test
