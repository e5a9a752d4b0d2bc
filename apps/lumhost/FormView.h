#pragma once
// FormView: one requested form. It lays out the master's fields as labelled editors from their
// definitions (type, widths in twips, alignment, row and percent position when given, look-ups
// through the pick list), shows the detail lines of the current record in a grid, and drives the
// master's record editing with New / Edit / Cancel / Save; "Ver SQL" shows what Save would run.
//
// Editors are named after their field (QObject::objectName() == cCampo::Nombre), buttons
// "Nuevo", "Editar", "Cancelar", "Guardar", "VerSQL", "Anterior", "Siguiente", the grid "Detalle".
#include <QWidget>
#include <string>
#include <vector>

#include "lumapp/contracts/Recordset.h"
#include "lumapp/fields/cCampo.h"
#include "lumapp/forms/cFormulario.h"

class QLabel;
class QPushButton;
class QTableWidget;

class FormView : public QWidget {
 public:
  explicit FormView(lum::cFormularioPtr form, QWidget* parent = nullptr);

  const lum::cFormularioPtr& Form() const { return form_; }
  bool Editando() const { return editando_; }
  // The master's records the form's filter lets through; positioned on the record shown.
  const lum::RecordsetPtr& Registros() const { return registros_; }

  void Nuevo();
  void Editar();
  void Cancelar();
  bool Guardar();  // true when the statements ran (or there was nothing to save)
  void VerSQL();
  void Mover(int paso);  // -1 previous record, +1 next

 private:
  struct Editor {
    lum::cCampoPtr campo;
    QWidget* widget = nullptr;
    QLabel* descripcion = nullptr;  // beside a look-up
    bool bloqueado = false;         // Estilo BLOQUEADO: never typed into
  };

  void Construir();
  QWidget* NuevoEditor(const lum::cCampoPtr& c, Editor& e);
  void Buscar(Editor& e);     // the field's look-up in the pick list
  void Describir(Editor& e);  // the description of the field's value, from its look-up
  void Consultar();        // reads the master's records again
  void MostrarActual();    // the current record into the fields, the editors and the grid
  void CargarDetalle();
  void Pintar();  // the fields' values into the editors, and the buttons' state
  void Aviso(const std::string& texto);
  bool HayActual() const;

  lum::cFormularioPtr form_;
  lum::RecordsetPtr registros_;
  std::vector<Editor> editores_;
  QTableWidget* detalle_ = nullptr;
  QLabel* posicion_ = nullptr;
  QPushButton *nuevo_, *editar_, *cancelar_, *guardar_, *verSql_, *anterior_, *siguiente_;
  bool editando_ = false;
  bool pintando_ = false;  // editors being filled: their change signals are not the user's
};
