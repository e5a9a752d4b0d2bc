// StrMenuBD: the permission statement of the session's user, its exact text and the user
// literal (its rows on both backends: strmenubd_db_test.cpp).
#include <gtest/gtest.h>

#include <string>

#include "lumapp/session/cAplicacion.h"
#include "lumapp/state/SessionState.h"

namespace lum {
namespace {

// The inner statement, lower-cased, as the permission statement is described: the columns in
// their order, the three rights computed with IF, the two joins, ordered by the form code.
const std::string kInner =
    "select uf.codform, mp.nombremodulo, f.titulo, f.filtro as filtrof, uf.filtro as filtrouf, "
    "uf.ver, uf.insertar, uf.editar, uf.eliminar, f.sepuedeagregar, f.sepuedemodificar, "
    "f.sepuedeeliminar, f.objetosql, f.tipo_obj_sql, uf.coduser, f.modulo, f.formprg, "
    "uf.idpermiso, contextoayuda, "
    "if(uf.insertar and f.sepuedeagregar, -1, 0) as permitiradd, "
    "if(uf.editar and f.sepuedemodificar, -1, 0) as permitiredit, "
    "if(uf.eliminar and f.sepuedeeliminar, -1, 0) as permitirdelete "
    "from formularios as f "
    "inner join usuariosform as uf on f.idform = uf.codform "
    "inner join modulosprog as mp on mp.idmod = f.modulo "
    "order by codform";

std::string Expected(const std::string& literal) {
  return "SELECT * FROM (" + kInner + ") AS z WHERE CodUser = " + literal +
         " ORDER BY CodForm, IdPermiso;";
}

class StrMenuBD : public ::testing::Test {
 protected:
  void TearDown() override {
    Session().NombreUsuario.clear();
    Session().CN = nullptr;
  }
};

TEST_F(StrMenuBD, TextForTheSessionUser) {
  cAplicacion app;
  struct Case {
    const char* user;
    const char* literal;
  } cases[] = {
      {"ana", "'ana'"},
      {"O'Brien", "'O''Brien'"},  // an embedded quote is doubled
      {"''", "''''''"},
      {"", "''"},
      {"José Núñez", "'José Núñez'"},  // the user's name is not lower-cased
      {"a\\b", "'a\\\\b'"},            // a backslash cannot escape the closing quote
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.user);
    app.NombreUsuario(k.user);
    EXPECT_EQ(app.StrMenuBD(), Expected(k.literal));
  }
}

TEST_F(StrMenuBD, UnwritableUserNameGivesEmptyText) {
  cAplicacion app;
  app.NombreUsuario("bad\xC3\x28");  // not UTF-8: the literal writer refuses it
  EXPECT_EQ(app.StrMenuBD(), "");
}

}  // namespace
}  // namespace lum
