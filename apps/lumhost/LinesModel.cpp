/*
 * Presents a form's detail lines as a table and controls how a cell may be left. The model keeps
 * no values: cells are read from the detail section on demand, and typed text goes back through
 * Leave, which types it, checks it and then announces the row. The delegate owns the open editors
 * and calls Leave from two sides: Accept, when a key or Finish closes the editor, and
 * setModelData, when the view closes it. Rows count from 0 here and lines from 1 in the library,
 * hence the +1 and -1 at each crossing.
 */
#include "LinesModel.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

#include "lumapp/base/Failure.h"
#include "lumapp/base/Text.h"
#include "lumapp/sections/cSeccion.h"

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

bool IsHidden(const lum::cCampo& c) { return lum::EqualsNoCase(c.Estilo, "OCULTO"); }

}  // namespace

LinesModel::LinesModel(lum::cFormularioPtr form, QObject* parent)
    : QAbstractTableModel(parent), form_(std::move(form)) {
  // The columns are fixed at construction and skip hidden fields, so a column number is not a
  // position in Campos(): with A, B (OCULTO) and C, column 1 is C. Use Field to translate.
  for (const lum::cCampoPtr& c : *form_->SeccionD()->Campos())
    if (!IsHidden(*c)) fields_.push_back(c);
}

int LinesModel::rowCount(const QModelIndex& parent) const {
  // A table has no children, so any valid parent answers 0.
  return parent.isValid() ? 0 : form_->SeccionD()->CantidadLineas();
}

int LinesModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(fields_.size());
}

QString LinesModel::Text(const QModelIndex& index) const {
  // An index may outlive its line, so the row is checked before the section is asked for it.
  if (!index.isValid() || index.row() >= rowCount()) return QString();
  const lum::cCampoPtr& c = Field(index.column());
  // The line's value without loading the line into the section's fields.
  return Q(c->Mostrar(form_->SeccionD()->ValorLinea(index.row() + 1, c->Nombre)));
}

QVariant LinesModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return QVariant();
  if (role == Qt::DisplayRole || role == Qt::EditRole) return Text(index);
  if (role == Qt::TextAlignmentRole) {
    const lum::cCampo& c = *Field(index.column());
    // 1 aligns right and 2 centres; 9 follows the kind of value, numbers to the right and the rest
    // to the left. Other values align left.
    const bool derecha =
        c.Alineacion == 1 || (c.Alineacion == 9 && c.Clase() == lum::TextKind::Number);
    if (c.Alineacion == 2) return int(Qt::AlignHCenter | Qt::AlignVCenter);
    return int((derecha ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
  }
  if (role == Qt::ToolTipRole) {
    const std::string& m = Field(index.column())->MensajeBE;
    return m.empty() ? QVariant() : QVariant(Q(m));
  }
  return QVariant();
}

QVariant LinesModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return QVariant();
  if (orientation == Qt::Vertical) return section + 1;
  if (section < 0 || section >= columnCount()) return QVariant();
  return Q(Field(section)->Rotulo());
}

bool LinesModel::Locked(int column) const {
  return lum::EqualsNoCase(Field(column)->Estilo, "BLOQUEADO");
}

bool LinesModel::HasLookup(int column) const {
  const lum::cCampo& c = *Field(column);
  // Both are needed: an SQL origin with a blank statement offers no look-up.
  return lum::EqualsNoCase(c.TipoOri, "SQL") && !lum::Trim(c.SqlEL).empty();
}

bool LinesModel::Editable(const QModelIndex& index) const {
  if (!index.isValid() || !form_->EnEdicion() || Locked(index.column())) return false;
  lum::cSeccion& d = *form_->SeccionD();
  if (index.row() >= d.CantidadLineas()) return false;
  // A line added in this edit can be typed into even without the right to change lines. With three
  // lines, only the third new and PermitirEDIT false, only row 2 is editable.
  return d.LineaNueva(index.row() + 1) || d.PermitirEDIT;
}

Qt::ItemFlags LinesModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  // While editing, a locked column is disabled: greyed, and Tab passes it by.
  if (form_->EnEdicion() && Locked(index.column())) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
  if (Editable(index)) f |= Qt::ItemIsEditable;
  return f;
}

bool LinesModel::Leave(const QModelIndex& index, const QString& texto, std::string& motivo) {
  // A cell that cannot be edited has nothing to read, so leaving it is never refused.
  if (!Editable(index)) return true;
  const int32_t linea = index.row() + 1;
  const std::string nombre = Field(index.column())->Nombre;
  lum::cSeccion& d = *form_->SeccionD();
  // Unchanged text is not typed again, so passing through a cell writes nothing; the check below
  // still runs, so a value that was already wrong is refused too.
  if (texto != Text(index)) {
    try {
      form_->TeclearLinea(linea, nombre, texto.toStdString());
    } catch (const lum::Failure& f) {
      motivo = f.Description();  // nothing changed: the editor keeps the text refused
      return false;
    }
  }
  std::vector<lum::ProblemaCampo> problemas;
  try {
    // EnLinea runs the check within this line, as ValidarCampo is given only the field's name.
    d.EnLinea(linea, [&] { problemas = d.ValidarCampo(nombre); });
  } catch (const lum::Failure& f) {
    motivo = f.Description();
    return false;
  }
  // Announced before the problems are looked at: the typed value is already in the line even when
  // the check refuses it, and the grid and OnChange must follow it.
  Changed(index.row());
  if (!problemas.empty()) {
    // Only the first problem is told, with the line as the person counts it: row 2 gives "Linea 3:
    // ".
    motivo = "Linea " + std::to_string(linea) + ": " + problemas.front().Mensaje;
    return false;
  }
  return true;
}

bool LinesModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::EditRole) return false;
  std::string reason;
  return Leave(index, value.toString(), reason);
}

void LinesModel::Changed(int row) {
  // A formula of the line may have changed any of its cells.
  emit dataChanged(index(row, 0), index(row, columnCount() - 1));
  // OnChange may be unset, and calling an empty std::function throws.
  if (OnChange) OnChange();
}

int LinesModel::Add() {
  // The library may fail after the line is added (a formula): the view is told afresh either way.
  beginResetModel();
  int32_t n = 0;
  try {
    n = form_->AgregarLinea();
  } catch (...) {
    endResetModel();
    if (OnChange) OnChange();
    throw;
  }
  endResetModel();
  if (OnChange) OnChange();
  return n - 1;
}

void LinesModel::Remove(int row) {
  beginResetModel();
  try {
    form_->QuitarLinea(row + 1);
  } catch (...) {
    // The reset has to be closed before the failure passes, or the views would wait for its end.
    endResetModel();
    throw;
  }
  endResetModel();
  if (OnChange) OnChange();
}

void LinesModel::Reload() {
  // An empty reset makes the views ask for everything again. It also invalidates persistent
  // indexes, which is why the delegate tests the ones it keeps.
  beginResetModel();
  endResetModel();
}

// --- the cell editor

LineDelegate::LineDelegate(LinesModel* model, QAbstractItemView* view, Notice notice, Lookup lookup)
    : QStyledItemDelegate(view),
      model_(model),
      view_(view),
      notice_(std::move(notice)),
      lookup_(std::move(lookup)) {}

QWidget* LineDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                    const QModelIndex& index) const {
  auto* e = new QLineEdit(parent);
  e->setObjectName("EditorLinea");
  const lum::cCampo& c = *model_->Field(index.column());
  e->setAlignment(Qt::Alignment(model_->data(index, Qt::TextAlignmentRole).toInt()));
  // Zero or less means no limit from the field; the line edit keeps its own.
  if (c.LargoMax > 0) e->setMaxLength(c.LargoMax);
  if (!c.MensajeBE.empty()) e->setToolTip(Q(c.MensajeBE));
  // Remembers which cell the editor belongs to, for Accept, Finish and the key handling. Qt
  // declares this method const, so the map is mutable.
  cells_[e] = QPersistentModelIndex(index);
  return e;
}

void LineDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const {
  // Forgotten before the widget goes, so that Finish never meets a destroyed editor.
  cells_.erase(editor);
  QStyledItemDelegate::destroyEditor(editor, index);
}

void LineDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  auto* e = static_cast<QLineEdit*>(editor);
  // Set by Reopen: the refused text is shown once in place of the cell's value, then dropped.
  if (pending_ && pending_->first == index) {
    e->setText(pending_->second);
    pending_.reset();
  } else {
    e->setText(model_->Text(index));
  }
  e->selectAll();
}

void LineDelegate::setModelData(QWidget* editor, QAbstractItemModel*,
                                const QModelIndex& index) const {
  auto* e = static_cast<QLineEdit*>(editor);
  if (e->property("lumAceptado").toBool()) return;  // read already, on the key that closed it
  // The editor is closing without our keys (a click on another cell or widget).
  std::string motivo;
  if (!model_->Leave(index, e->text(), motivo)) Reopen(index, e->text(), motivo);
}

void LineDelegate::Reopen(const QModelIndex& index, const QString& texto,
                          const std::string& motivo) const {
  const QPersistentModelIndex celda(index);
  auto* self = const_cast<LineDelegate*>(this);
  // Deferred to the event loop, because the view is still closing the old editor. With view_ as
  // context the call is cancelled if the view is destroyed first.
  QTimer::singleShot(0, view_, [self, celda, texto, motivo] {
    self->notifying_ = true;
    self->notice_(motivo);
    self->notifying_ = false;
    // The line may have gone while the message was up.
    if (!celda.isValid()) return;
    self->view_->setFocus();
    self->view_->setCurrentIndex(celda);
    self->pending_ = std::make_pair(celda, texto);
    self->view_->edit(celda);
    // edit() normally consumes the text in setEditorData; this clears it when no editor was
    // opened, so it cannot turn up in a later one.
    self->pending_.reset();
  });
}

bool LineDelegate::Finish() {
  std::vector<QLineEdit*> abiertos;
  // Copied first: closing an editor can lead to destroyEditor, which erases from cells_ during the
  // walk.
  for (const auto& [editor, celda] : cells_)
    abiertos.push_back(static_cast<QLineEdit*>(const_cast<QWidget*>(editor)));
  for (QLineEdit* editor : abiertos) {
    if (!Accept(editor)) return false;
    // Accept has marked the editor, so the setModelData this triggers does not read the text a
    // second time.
    emit commitData(editor);
    emit closeEditor(editor, QAbstractItemDelegate::NoHint);
  }
  return true;
}

bool LineDelegate::IsLast(const QModelIndex& index) const {
  if (index.row() < model_->rowCount() - 1) return false;
  // Disabled cells do not count: with four columns and the last one locked, column 2 of the last
  // line is the end.
  for (int col = index.column() + 1; col < model_->columnCount(); ++col)
    if (model_->flags(model_->index(index.row(), col)) & Qt::ItemIsEnabled) return false;
  return true;
}

bool LineDelegate::Accept(QLineEdit* editor) {
  const auto it = cells_.find(editor);
  // An editor without a live cell has nothing to save, so it may close.
  if (it == cells_.end() || !it->second.isValid()) return true;
  std::string motivo;
  if (model_->Leave(it->second, editor->text(), motivo)) {
    editor->setProperty("lumAceptado", true);
    return true;
  }
  // The message takes the focus from the editor; the flag makes eventFilter ignore that loss.
  notifying_ = true;
  notice_(motivo);
  notifying_ = false;
  editor->setFocus();
  editor->selectAll();
  return false;
}

bool LineDelegate::eventFilter(QObject* object, QEvent* event) {
  auto* editor = qobject_cast<QLineEdit*>(object);
  if (!editor) return QStyledItemDelegate::eventFilter(object, event);
  if (event->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(event);
    const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
    if (k->key() == Qt::Key_F4 && k->modifiers() == Qt::NoModifier) {
      const auto it = cells_.find(editor);
      // The key is consumed even without a look-up, so it goes no further.
      if (it == cells_.end() || !model_->HasLookup(it->second.column())) return true;
      QString valor;
      notifying_ = true;
      const bool escogido = lookup_(model_->Field(it->second.column()), editor->text(), valor);
      notifying_ = false;
      editor->setFocus();
      // Nothing picked: the editor keeps the text it had.
      if (!escogido) return true;
      editor->setText(valor);
      // A picked value passes the same reading and check as a typed one, and a refusal keeps the
      // editor open on it.
      if (!Accept(editor)) return true;
      emit commitData(editor);
      emit closeEditor(editor, QAbstractItemDelegate::EditNextItem);
      return true;
    }
    if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab || enter) {
      if (!Accept(editor)) return true;
      // The text is accepted by now; the base class commits, closes and moves to the previous
      // cell.
      if (k->key() == Qt::Key_Backtab) return QStyledItemDelegate::eventFilter(object, event);
      const auto it = cells_.find(editor);
      // Enter does what the field's AccionENTER says: TABSIG (the loaders' default) moves on. The
      // last cell of the last line is where the keys stop (Insert adds the next line).
      bool sigue = !enter || it == cells_.end() ||
                   lum::EqualsNoCase(model_->Field(it->second.column())->AccionENTER, "TABSIG");
      // At the end both Tab and Enter close the editor and stay, instead of letting the view look
      // for a next cell.
      if (sigue && it != cells_.end() && IsLast(it->second)) sigue = false;
      emit commitData(editor);
      emit closeEditor(editor,
                       sigue ? QAbstractItemDelegate::EditNextItem : QAbstractItemDelegate::NoHint);
      return true;
    }
  } else if (event->type() == QEvent::FocusOut) {
    // A window of ours over the grid (a message, the pick list), or the application left for
    // another: the person has not left the cell.
    const auto reason = static_cast<QFocusEvent*>(event)->reason();
    // Swallowing the event stops the base class from committing and closing the editor over text
    // still being typed.
    if (notifying_ || reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
      return true;
  }
  // Escape ends here, and the base class closes the editor without committing. A real loss of
  // focus does commit, and setModelData then reads the text.
  return QStyledItemDelegate::eventFilter(object, event);
}
