#pragma once
// FormView: one requested form, driven by the form's record services (cFormulario: MostrarRegistro,
// NuevoRegistro, EditarRegistro, Teclear, the lines, Validar, GuardarRegistro, EliminarRegistro),
// so that it behaves as every other host of the library does.
//
// Layout: the master's fields as labelled editors laid out from their definitions (type, widths in
// twips, alignment, row and percent position when given) in a scroll area; the detail lines in an
// editable grid (LinesModel) with the subtotals of ClnRsST under it; a search by a field's value;
// the record buttons.
//
// Editors show their value with cCampo::Mostrar. Leaving an editor (Tab, Enter, a click elsewhere)
// reads what was typed with cFormulario::Teclear and checks the field (cSeccion::ValidarCampo); a
// refusal shows the library's message and keeps the cursor there. Enter does what AccionENTER
// says (TABSIG: the next field). BLOQUEADO fields are read-only, greyed and out of the keyboard's
// way. F4 (or "...") opens a look-up in the pick list; its description follows the value. In the
// grid, Insert adds a line, Delete removes one, Enter/F2 or typing edits a cell, F4 looks up.
//
// The master's records the form's filter lets through are browsed by their key: only the keys are
// read up front, each record when it is shown. Leaving a record with unsaved changes asks first.
//
// Editors are named after their field (QObject::objectName() == cCampo::Nombre), a look-up's
// button NOMBREBuscar and description NOMBREDesc; buttons "Nuevo", "Editar", "Eliminar",
// "Cancelar", "Guardar", "VerSQL", "Anterior", "Siguiente", "AgregarLinea", "QuitarLinea",
// "Buscar"; the grid "Detalle", the subtotals "ST1", "ST2"... (labels "EtiquetaST1"...), the
// search "BuscarCampo" and "BuscarTexto", the master's scroll area "Maestro".
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "lumapp/contracts/Recordset.h"
#include "lumapp/fields/cCampo.h"
#include "lumapp/forms/cFormulario.h"

class LineDelegate;
class LinesModel;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QSplitter;
class QTableView;
class QToolButton;

class FormView : public QWidget {
 public:
  explicit FormView(lum::cFormularioPtr form, QWidget* parent = nullptr);
  ~FormView() override;

  const lum::cFormularioPtr& Form() const { return form_; }
  bool Editing() const { return form_->EnEdicion(); }
  // The master's records the filter lets through, and the 1-based place of the one shown (0:
  // none).
  int RecordCount() const;
  int Position() const;
  // The columns the records are browsed by, in their order (none: the section has no key
  // columns, and its records are read whole).
  const std::vector<std::string>& KeyColumns() const { return keys_; }

  void New();
  void Edit();
  void Cancel();
  bool Save();    // true when the record was saved
  bool Delete();  // asks first; true when the record was deleted
  void ShowSql();
  void Move(int paso);  // -1 previous record, +1 next (asking first about unsaved changes)
  // Shows the first record (in key order) whose field `campo` holds the value `texto` reads as
  // (a text field: begins with it). False, with the reason in the status text, when none does.
  bool Search(const std::string& field, const std::string& texto);

  // Whether the record being edited has changes that are not saved.
  bool HasChanges() const;
  // Before leaving the record: with unsaved changes, asks whether to save, discard or stay.
  // True when the record may be left (saved, discarded, or nothing to save).
  bool MayLeave();

  // The last status text (a save, a delete, a search) and where it is also shown.
  const QString& Status() const { return status_; }
  void OnNotice(std::function<void(const QString&)> f) { onNotice_ = std::move(f); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  struct Editor {
    lum::cCampoPtr field;
    QWidget* widget = nullptr;
    QLabel* description = nullptr;         // beside a look-up
    QToolButton* lookup = nullptr;         // the look-up's button
    bool locked = false;                   // Estilo BLOQUEADO: never typed into
    QString shown;                         // the text last shown: typed text differs from it
    std::string returnColumn;              // the look-up's returned column, once asked
    std::optional<std::string> described;  // the value (as a literal) the description is of
  };

  void Build();
  void Split();  // the fields' and the lines' share of the height, until the person moves it
  QWidget* MakeEditor(const lum::cCampoPtr& c, Editor& e, QWidget* padre);
  void BuildTotals(QWidget* padre, QHBoxLayout* fila);
  void OpenLookup(Editor& e);  // the field's look-up in the pick list
  bool Pick(const lum::cCampo& c, const QString& texto, QString& valor, std::string& desc);
  void DescribeValue(Editor& e);  // the description of the field's value, from its look-up
  QString TextOf(const Editor& e) const;
  bool Leave(Editor& e);  // reads and checks the editor being left; false: refused
  bool ReadPending();     // the same for every editor and cell typed into and not read yet
  void Refuse(Editor& e, const std::string& motivo);
  // The browse by key: Query counts the records and takes the first; Locate stands on a
  // key; each move asks for the next key. CurrentRecord reads the whole current record.
  void Query();
  lum::RecordsetPtr CurrentRecord();
  void Locate(const std::vector<lum::Variant>& llave);
  std::string Source() const;                             // the master's object, as SQL
  std::string Where(const std::string& condicion) const;  // the form's filter and a condition
  std::string KeyOrder(bool descendente) const;           // the key columns
  // The keys before ("<") or after (">") `llave` in key order, as a condition.
  std::string KeysBeyond(const char* op, const std::vector<lum::Variant>& llave) const;
  std::vector<lum::Variant> FirstKey(const std::string& condicion, bool descendente);
  int Count(const std::string& condicion);
  std::vector<lum::Variant> CurrentKey() const;
  void ShowCurrent();             // the current record into the form, the editors and the grid
  void Refresh();                 // the values into the editors, the totals, the buttons
  void RefreshValues(bool todo);  // todo: also over what the person is typing
  void RefreshTotals();
  void RefreshButtons();
  void LinesChanged();
  void FocusFirst();
  void FocusProblem(const lum::ProblemaCampo& p);
  void AddLine();
  void RemoveLine();
  void LookupInLine();           // F4 on a grid cell
  std::string Describe() const;  // "Factura No. 1001": the record by its key fields
  void Notify(const QString& texto);
  void Warn(const std::string& texto);
  bool HasCurrent() const;
  template <class F>
  bool Try(F&& f);
  class Modal;

  lum::cFormularioPtr form_;
  std::vector<std::string> keys_;      // the key columns; empty: records_ holds the records
  std::vector<lum::Variant> current_;  // the key of the record shown (none: no record)
  int place_ = 0;                      // its place in key order, 1-based
  int total_ = 0;                     // the records the filter lets through
  lum::RecordsetPtr records_;         // the whole records, for a section without key columns
  std::vector<Editor> editors_;
  QScrollArea* master_ = nullptr;
  QSplitter* splitter_ = nullptr;
  bool splitterMoved_ = false;
  QTableView* detail_ = nullptr;
  LinesModel* lines_ = nullptr;
  LineDelegate* delegate_ = nullptr;
  std::vector<QLabel*> totals_;
  QLabel* position_ = nullptr;
  QComboBox* searchField_ = nullptr;
  QLineEdit* searchText_ = nullptr;
  QPushButton *new_, *edit_, *delete_, *cancel_, *save_, *showSql_, *previous_, *next_,
      *searchButton_;
  QPushButton* addLine_ = nullptr;
  QPushButton* removeLine_ = nullptr;
  bool notifying_ = false;  // a message of ours is up: focus changes are not the person's
  QString status_;
  std::function<void(const QString&)> onNotice_;
};
