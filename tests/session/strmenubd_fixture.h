#pragma once
// A small permissions catalogue (formularios, usuariosform, modulosprog) and the rows StrMenuBD
// must list from it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lumapp/base/Convert.h"
#include "lumapp/base/Variant.h"
#include "lumapp/contracts/Connection.h"
#include "lumapp/contracts/Recordset.h"

namespace lum::test {

// Text columns compare without regard to letter case on both backends (MariaDB's default
// collation, SQLite's NOCASE that the dialect translation adds).
inline void BuildPermissionsCatalogue(Connection& cn) {
  for (const char* table : {"usuariosform", "formularios", "modulosprog"})
    cn.Execute(std::string("DROP TABLE IF EXISTS ") + table);
  cn.Execute("CREATE TABLE modulosprog (IdMod VARCHAR(10) PRIMARY KEY, NombreModulo VARCHAR(40))");
  cn.Execute(
      "CREATE TABLE formularios (IdForm VARCHAR(10) PRIMARY KEY, Titulo VARCHAR(60), "
      "Filtro VARCHAR(100), SePuedeAgregar TINYINT(1), SePuedeModificar TINYINT(1), "
      "SePuedeEliminar TINYINT(1), ObjetoSQL VARCHAR(60), Tipo_Obj_SQL VARCHAR(10), "
      "Modulo VARCHAR(10), FormPRG VARCHAR(20), ContextoAyuda INTEGER)");
  cn.Execute(
      "CREATE TABLE usuariosform (IdPermiso INTEGER PRIMARY KEY, CodForm VARCHAR(10), "
      "CodUser VARCHAR(40), Filtro VARCHAR(100), VER TINYINT(1), INSERTAR TINYINT(1), "
      "EDITAR TINYINT(1), ELIMINAR TINYINT(1))");
  cn.Execute("INSERT INTO modulosprog VALUES ('VEN', 'Ventas'), ('INV', 'Inventario')");
  cn.Execute(
      "INSERT INTO formularios VALUES "
      "('01_01', 'Facturas', 'ESCOGERCOMPROBANTE|FECHA', 1, 1, 0, 'facturas', 'T', 'VEN', "
      "'FACT', 10), "
      "('02_01', 'Kardex', NULL, 0, 1, 1, 'v_kardex', 'V', 'INV', 'KARD', 20), "
      "('01_02', 'Notas', '', 1, 1, 1, 'notas', 'T', 'VEN', 'NOTA', 0), "
      "('09_09', 'Sin permisos', '', 1, 1, 1, 'x', 'T', 'VEN', 'X', 0)");
  cn.Execute(
      "INSERT INTO usuariosform VALUES "
      "(7, '02_01', 'O''Brien', '''A'',''B''', 1, 1, 1, 0), "
      "(3, '01_01', 'O''Brien', '''FAC''', 0, 1, 1, 1), "
      "(5, '01_01', 'O''Brien', NULL, 1, 0, 1, 1), "
      "(4, '01_02', 'ana', NULL, 1, 1, 1, 1), "
      "(6, '01_01', 'OBrien', NULL, 1, 1, 1, 1)");
}

// The statement's columns, in order, as the result must name them.
inline const std::vector<std::string>& PermissionColumns() {
  static const std::vector<std::string> names = {
      "codform",        "nombremodulo",     "titulo",
      "filtrof",        "filtrouf",         "ver",
      "insertar",       "editar",           "eliminar",
      "sepuedeagregar", "sepuedemodificar", "sepuedeeliminar",
      "objetosql",      "tipo_obj_sql",     "coduser",
      "modulo",         "formprg",          "idpermiso",
      "contextoayuda",  "permitiradd",      "permitiredit",
      "permitirdelete"};
  return names;
}

// Checks the rows of user O'Brien: ordered by form code then permission id, with the rights
// combined from the user's and the form's flags. VER 0 rows are listed too.
inline void ExpectOBrienRows(Recordset& rs) {
  ASSERT_EQ(rs.Fields().Count(), static_cast<int32_t>(PermissionColumns().size()));
  for (int32_t i = 0; i < rs.Fields().Count(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rs.Fields().Item(i).Name(), PermissionColumns()[static_cast<size_t>(i)]);
  }
  struct Row {
    const char* codform;
    int32_t idpermiso;
    const char* modulo;
    const char* filtrouf;  // nullptr: Null
    int32_t add, edit, del;
  } expected[] = {
      {"01_01", 3, "Ventas", "'FAC'", -1, -1, 0},
      {"01_01", 5, "Ventas", nullptr, 0, -1, 0},
      {"02_01", 7, "Inventario", "'A','B'", 0, -1, 0},
  };
  ASSERT_EQ(rs.RecordCount(), static_cast<int32_t>(std::size(expected)));
  rs.MoveFirst();
  for (const auto& e : expected) {
    SCOPED_TRACE(std::string(e.codform) + " " + std::to_string(e.idpermiso));
    ASSERT_FALSE(rs.Eof());
    EXPECT_EQ(rs.Value("codform").ToText(), e.codform);
    EXPECT_EQ(rs.Value("coduser").ToText(), "O'Brien");
    EXPECT_EQ(ToInt32(rs.Value("idpermiso")), e.idpermiso);
    EXPECT_EQ(rs.Value("nombremodulo").ToText(), e.modulo);
    if (e.filtrouf)
      EXPECT_EQ(rs.Value("filtrouf").ToText(), e.filtrouf);
    else
      EXPECT_TRUE(rs.Value("filtrouf").IsNull());
    EXPECT_EQ(ToInt32(rs.Value("permitiradd")), e.add);
    EXPECT_EQ(ToInt32(rs.Value("permitiredit")), e.edit);
    EXPECT_EQ(ToInt32(rs.Value("permitirdelete")), e.del);
    rs.MoveNext();
  }
}

}  // namespace lum::test
