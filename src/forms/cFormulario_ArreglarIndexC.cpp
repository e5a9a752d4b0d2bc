// cFormulario::ArreglarIndexC: the fields of one section brought into line with a real data set,
// in the campos catalogue and in memory.
//
// It works in three steps so that a failure never leaves the two apart:
//  1. the questions: every field without a column is asked about before anything runs (an answer
//     depends only on the field and the data set);
//  2. the statements, all in one transaction of the data environment, in the order the fields and
//     the columns come; the fields' changes are only noted, each one when its statement changed a
//     row, and the second pass looks at the fields as the first pass's noted changes leave them;
//  3. after the commit, the noted changes are made to the fields.
// A failure in step 2 (a refused commit, a failing call, a new field whose key is taken) rolls the
// transaction back and reaches the caller with the fields untouched.
#include <set>
#include <string>
#include <vector>

#include "forms/form_loading.h"
#include "lumapp/base/Failure.h"
#include "lumapp/base/Text.h"
#include "lumapp/contracts/SqlLiterals.h"
#include "lumapp/forms/cFormulario.h"
#include "lumapp/routines/Dialogs.h"
#include "lumapp/routines/LumRutinas.h"
#include "lumapp/state/SessionState.h"

namespace lum {

namespace {

struct Columna {
  std::string nombre;
  std::string mayusculas;
  std::string tipo;  // the type word of the column
};

enum class Accion { Indice, Renombrar, Eliminar, Nada };

// What the first pass does with one field of the snapshot.
struct Paso {
  cCampoPtr campo;
  Accion accion = Accion::Nada;
  int16_t columna = -1;  // Indice: the column found; Renombrar: the field's old position
  bool hecho = false;    // its statement changed a row
};

struct Nuevo {
  int16_t columna;
  std::string id;
  bool hecho = false;
};

std::string Numero(int32_t n) { return SqlNumber(std::string_view(std::to_string(n))); }

// Runs one statement; true when it ran and changed (on the server: matched) at least one row.
bool CambioFilas(cEntornoDatos& ed, const std::string& sql) {
  return ed.Ejecutar(sql, 0, "") && ed.FilasAfectadas() > 0;
}

// The catalogue row of a column no field covers. A row that already has its LlaveComb keeps every
// column the repair does not set (look-up, default, formula, subtotal); otherwise it is inserted.
bool FilaNueva(cEntornoDatos& ed, int16_t i, const Columna& c, const std::string& tabla,
               const std::string& form, const std::string& id) {
  const std::string n = SqlText(c.nombre);
  const std::string t = SqlText(tabla);
  const std::string w = SqlText(c.tipo);
  const std::string f = SqlText(form);
  const std::string actualizar =
      "UPDATE campos SET IndexC = " + Numero(i) + ", NomCampo = " + n +
      ", Ancho = 0, B_AnchoDescrip = 2000, AnchoTitulo = 1800, Titulo = " + n +
      ", Alineacion = 0, Estilo = 'NORMAL', FormaGenerar = 'DIGITAR', Tabla = " + t +
      ", Campo = " + n + ", Tipo = " + w + ", Origen = 'Index', IdForm = " + f +
      " WHERE LlaveComb = " + SqlText(id);
  if (!ed.Ejecutar(actualizar, 0, "")) return false;
  if (ed.FilasAfectadas() > 0) return true;
  return CambioFilas(
      ed,
      "INSERT INTO campos (IndexC, NomCampo, Ancho, B_AnchoDescrip, AnchoTitulo, Titulo, "
      "Alineacion, Estilo, FormaGenerar, Tabla, Campo, Tipo, Origen, IdForm, LlaveComb) VALUES (" +
          Numero(i) + ", " + n + ", 0, 2000, 1800, " + n + ", 0, 'NORMAL', 'DIGITAR', " + t +
          ", " + n + ", " + w + ", 'Index', " + f + ", " + SqlText(id) + ")");
}

}  // namespace

bool cFormulario::ArreglarIndexC(const RecordsetPtr& rs, uint8_t Seccion) {
  if (!rs) Raise(err::ObjectNotSet, "No recordset was given");
  return ArreglarIndexC(*rs, Seccion);
}

bool cFormulario::ArreglarIndexC(Recordset& rs, uint8_t Seccion) {
  // A detail the form does not have would get rows with an empty form code.
  if ((Seccion != 1 && Seccion != 2) || (Seccion == 2 && SeccionD()->CodForm.empty())) {
    CurrentDialogs().MessageBox("No se ha especificado un Numero de Seccion correcto",
                                MsgBoxButtons::OK, MsgBoxIcon::None, "");
    return false;
  }
  const cSeccionPtr& s = Seccion == 1 ? SeccionM() : SeccionD();
  if (Origen == OrigenCfg::CfgRES) return false;
  if (rs.State() != adStateOpen) Raise(err::ObjectClosed);

  std::vector<Columna> columnas;
  for (Field& c : rs.Fields())
    columnas.push_back({c.Name(), Upper(c.Name()), Rutinas().TipoAdoToLum(c)});
  const auto buscar = [&](const std::string& nombre) -> int16_t {
    const std::string m = Upper(nombre);
    for (size_t i = 0; i < columnas.size(); ++i)
      if (columnas[i].mayusculas == m) return static_cast<int16_t>(i);
    return -1;
  };

  // 1. The questions, over a snapshot of the fields.
  cCampos& campos = *s->Campos();
  std::vector<Paso> pasos;
  for (const cCampoPtr& f : campos) pasos.push_back({f});
  const int32_t nColumnas = static_cast<int32_t>(columnas.size());
  for (Paso& p : pasos) {
    const cCampo& f = *p.campo;
    p.columna = buscar(f.Nombre);
    if (p.columna >= 0) {
      p.accion = Accion::Indice;
      continue;
    }
    const std::string mensaje =
        "El campo << " + f.Nombre + " >> No existe en el DataSet. \xC2\xBFQue desea hacer?";
    // A negative position is no position: only delete or cancel are offered.
    const bool hayViejo = f.Index >= 0 && f.Index < nColumnas;
    int respuesta;
    if (hayViejo) {
      respuesta = Rutinas().MsgMio(
          "Campo no encontrado", mensaje,
          Variant("Cambiar por << " + columnas[static_cast<size_t>(f.Index)].nombre +
                  " >>; Eliminarlo; Cancelar"),
          1, 3, 2000);
    } else {
      respuesta = Rutinas().MsgMio("Campo no encontrado", mensaje, Variant("Eliminarlo; Cancelar"),
                                   1, 1, 2000) +
                  1;
    }
    p.accion = respuesta == 0   ? Accion::Renombrar
               : respuesta == 1 ? Accion::Eliminar
                                : Accion::Nada;
    p.columna = hayViejo ? f.Index : -1;
  }

  // 2. The statements, in one transaction.
  cEntornoDatosPtr ed = forms::Entorno(CN);
  std::vector<Nuevo> nuevos;
  ed->EnTransaccion([&] {
    std::multiset<std::string> nombres;  // the fields' names as the first pass leaves them
    std::set<std::string> claves;        // the collection's keys, folded, likewise
    for (const cCampoPtr& f : campos) claves.insert(FoldCase(f->ID()));
    for (Paso& p : pasos) {
      const cCampo& f = *p.campo;
      const std::string id = SqlText(f.ID());
      std::string nombre = f.Nombre;
      switch (p.accion) {
        case Accion::Indice:
          p.hecho = CambioFilas(*ed, "UPDATE campos SET IndexC = " + Numero(p.columna) +
                                         " WHERE LlaveComb = " + id);
          break;
        case Accion::Renombrar: {
          const std::string& c = columnas[static_cast<size_t>(p.columna)].nombre;
          p.hecho = CambioFilas(
              *ed, "UPDATE campos SET NomCampo = " + SqlText(c) + " WHERE LlaveComb = " + id);
          if (p.hecho) nombre = c;
          break;
        }
        case Accion::Eliminar:
          p.hecho = CambioFilas(*ed, "DELETE FROM campos WHERE LlaveComb = " + id);
          if (p.hecho) {
            claves.erase(FoldCase(f.ID()));
            continue;
          }
          break;
        case Accion::Nada:
          break;
      }
      nombres.insert(Upper(nombre));
    }
    for (size_t i = 0; i < columnas.size(); ++i) {
      const Columna& c = columnas[i];
      if (nombres.count(c.mayusculas)) continue;
      const std::string id = s->CodForm + "-" + c.nombre;
      // Found now rather than at the commit's far side: the key is taken in the collection.
      if (!claves.insert(FoldCase(id)).second) {
        RaiseWith(err::KeyExists, id);
      }
      Nuevo n{static_cast<int16_t>(i), id};
      n.hecho = FilaNueva(*ed, n.columna, c, s->TablaPri, s->CodForm, id);
      if (n.hecho) {
        nombres.insert(c.mayusculas);
      } else {
        claves.erase(FoldCase(id));
      }
      nuevos.push_back(std::move(n));
    }
  });

  // 3. The fields, now that the catalogue holds the changes.
  for (const Paso& p : pasos) {
    if (!p.hecho) continue;
    cCampo& f = *p.campo;
    switch (p.accion) {
      case Accion::Indice:
        f.Index = p.columna;
        break;
      case Accion::Renombrar:
        f.Nombre = columnas[static_cast<size_t>(p.columna)].nombre;
        break;
      case Accion::Eliminar:
        campos.Renove(Variant(f.ID()));
        break;
      case Accion::Nada:
        break;
    }
  }
  for (const Nuevo& n : nuevos) {
    if (!n.hecho) continue;
    const std::string& nombre = columnas[static_cast<size_t>(n.columna)].nombre;
    auto f = std::make_shared<cCampo>();
    f->Index = n.columna;
    f->Nombre = nombre;
    f->Titulo = nombre;
    f->AnchoCampo = 0;
    f->FormaGenerar = "DIGITAR";
    f->AnchoTitulo = 0;
    f->ID(n.id);
    campos.Add(f, n.id);
  }
  return true;
}

}  // namespace lum
