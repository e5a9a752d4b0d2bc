#pragma once
// Files of the source tree, and a fixture with the demo catalogue (samples/catalogue.sql) loaded
// into the backend of a *_db_test suite, made the session's data environment through an
// application object, with scripted dialogs and fixed regional settings; all put back afterwards.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "lumapp/base/Regional.h"
#include "lumapp/contracts/SqlScript.h"
#include "lumapp/contracts/companions/cEntornoDatos.h"
#include "lumapp/session/cAplicacion.h"
#include "support/BackendTest.h"
#include "support/ScriptedDialogs.h"

namespace lum::test {

// A file of the source tree (ctest sets LUM_SOURCE_DIR).
inline std::string SourcePath(const std::string& relative) {
  const char* dir = std::getenv("LUM_SOURCE_DIR");
  return std::string(dir && *dir ? dir : ".") + "/" + relative;
}
inline std::string ReadSource(const std::string& relative) {
  std::ifstream in(SourcePath(relative), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class DemoCatalogueTest : public BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    dialogs = std::make_shared<ScriptedDialogs>();
    use = std::make_unique<UseDialogs>(dialogs);
    savedRegional = Regional::Current();
    Regional::Current() = Regional{};
    ASSERT_GT(RunScript(*cn, ReadSource("samples/catalogue.sql")), 40);
    app = std::make_unique<cAplicacion>();
    app->EntornoDatos(std::make_shared<cEntornoDatos>(cn));
  }
  void TearDown() override {
    if (!app) return;
    app->EntornoDatos(nullptr);
    app->FormsRS(nullptr);
    app->NombreUsuario("");
    app->AppPath("");
    Regional::Current() = savedRegional;
    use.reset();
  }
  // The user's forms recordset, as a host builds it.
  void Login(const std::string& user) {
    app->NombreUsuario(user);
    app->CargarFormsRS();
  }

  std::shared_ptr<ScriptedDialogs> dialogs;
  std::unique_ptr<UseDialogs> use;
  std::unique_ptr<cAplicacion> app;
  Regional savedRegional;
};

}  // namespace lum::test
