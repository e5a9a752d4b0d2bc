#pragma once
// LinesModel: the lines of a form's detail as a table model, on the form's record services: one
// row per line of the detail section (cSeccion::CantidadLineas), one column per field that is not
// OCULTO. Cells show cCampo::Mostrar of the line's value; what a person types is read by
// cFormulario::TeclearLinea and checked by cSeccion::ValidarCampo inside the line, so formulas
// and subtotals follow each change and every host shares one behaviour.
//
// While the form's record is being edited a cell is editable when its field is not BLOQUEADO and
// the line is new or the detail's rights allow changing lines; the cells of BLOQUEADO fields are
// then disabled (greyed, and the keyboard skips them).
//
// LineDelegate: the cell editor (a line edit) with the host's rules on leaving it: Tab, Enter and
// a click elsewhere read the typed text; a refusal shows the library's message and keeps the
// editor open on the text typed. F4 opens the field's look-up; Escape throws the typing away.
#include <QAbstractTableModel>
#include <QPersistentModelIndex>
#include <QStyledItemDelegate>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "lumapp/fields/cCampo.h"
#include "lumapp/forms/cFormulario.h"

class QAbstractItemView;
class QLineEdit;

class LinesModel : public QAbstractTableModel {
 public:
  explicit LinesModel(lum::cFormularioPtr form, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  // Types the text (Leave); false when refused (the delegate reads through Leave to show why).
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

  const lum::cCampoPtr& Field(int column) const { return fields_[size_t(column)]; }
  bool Locked(int column) const;
  bool HasLookup(int column) const;
  bool Editable(const QModelIndex& index) const;
  // The text a cell shows.
  QString Text(const QModelIndex& index) const;

  // The person leaves a cell with `texto` in it: typed into the line when it differs from what
  // the cell shows, then the field checked in its line. False with the library's message
  // (naming the field) in `motivo` when the text does not read or the check fails.
  bool Leave(const QModelIndex& index, const QString& texto, std::string& motivo);

  // A new line (its 0-based row) and removing one: the library's failures (rights: 70) pass.
  int Add();
  void Remove(int row);
  // The lines again, after the record shown or its state changed.
  void Reload();

  // Called after every change of the lines (typed, added, removed).
  std::function<void()> OnChange;

 private:
  void Changed(int row);

  lum::cFormularioPtr form_;
  std::vector<lum::cCampoPtr> fields_;
};

class LineDelegate : public QStyledItemDelegate {
 public:
  // `notice` shows a refusal; `lookup` opens a field's look-up on a text and gives the value
  // picked (false when nothing was picked).
  using Notice = std::function<void(const std::string&)>;
  using Lookup = std::function<bool(const lum::cCampoPtr&, const QString&, QString&)>;
  LineDelegate(LinesModel* model, QAbstractItemView* view, Notice notice, Lookup lookup);

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model,
                    const QModelIndex& index) const override;
  void destroyEditor(QWidget* editor, const QModelIndex& index) const override;

  // Reads the cell being typed into, if any, and closes its editor; false (the editor stays, the
  // refusal shown) when the text is refused.
  bool Finish();

 protected:
  bool eventFilter(QObject* object, QEvent* event) override;

 private:
  // Reads the editor's text into its cell; on a refusal shows why and keeps the editor.
  bool Accept(QLineEdit* editor);
  // The last cell the keys reach: nothing enabled after it in the last line.
  bool IsLast(const QModelIndex& index) const;
  // A refusal found while the editor was already closing: the cell is edited again with the
  // text that was refused, once the view is done closing it.
  void Reopen(const QModelIndex& index, const QString& texto, const std::string& motivo) const;

  LinesModel* model_;
  QAbstractItemView* view_;
  Notice notice_;
  Lookup lookup_;
  bool notifying_ = false;  // a window of ours is up: the editor's loss of focus is not a leave
  mutable std::map<const QWidget*, QPersistentModelIndex> cells_;
  mutable std::optional<std::pair<QPersistentModelIndex, QString>> pending_;
};
