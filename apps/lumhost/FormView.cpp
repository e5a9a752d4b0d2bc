#include "FormView.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <map>

#include "LinesModel.h"
#include "lumapp/base/Convert.h"
#include "lumapp/base/Failure.h"
#include "lumapp/base/Text.h"
#include "lumapp/contracts/SqlLiterals.h"
#include "lumapp/contracts/companions/cEntornoDatos.h"
#include "lumapp/qt/QtDialogs.h"
#include "lumapp/routines/Dialogs.h"
#include "lumapp/routines/LumRutinas.h"
#include "lumapp/state/SessionState.h"

namespace {

constexpr int kAnchoPred = 1500;  // twips, for a field that gives no width

int Px(int twips) { return lum::qt::TwipsToPixels(twips, lum::qt::LogicalDpi()); }

QString Q(const std::string& s) { return QString::fromStdString(s); }

bool IsBlank(const lum::Variant& v) {
  return v.IsNull() || v.IsEmpty() || (v.IsText() && lum::Trim(v.Text()).empty());
}

bool IsTicked(const lum::cCampo& c) {
  const lum::Variant v = c.Tipar(c.ValorActual());
  if (IsBlank(v)) return false;
  try {
    return lum::ToBoolean(v);
  } catch (const lum::Failure&) {
    return false;
  }
}

// AlinType: 0 left, 1 right, 2 centre; 9 by the kind of data (numbers right).
Qt::Alignment AlignmentOf(const lum::cCampo& c) {
  if (c.Alineacion == 1 || (c.Alineacion == 9 && c.Clase() == lum::TextKind::Number))
    return Qt::AlignRight | Qt::AlignVCenter;
  if (c.Alineacion == 2) return Qt::AlignHCenter | Qt::AlignVCenter;
  return Qt::AlignLeft | Qt::AlignVCenter;
}

bool IsHidden(const lum::cCampo& c) { return lum::EqualsNoCase(c.Estilo, "OCULTO"); }
bool HasLookup(const lum::cCampo& c) {
  return lum::EqualsNoCase(c.TipoOri, "SQL") && !lum::Trim(c.SqlEL).empty();
}

// A value as an SQL literal of its kind.
std::string SqlValue(const lum::Variant& v) {
  switch (v.Type()) {
    case lum::VarType::Empty:
    case lum::VarType::Null:
      return "NULL";
    case lum::VarType::Boolean:
      return lum::SqlBoolean(v.Boolean());
    case lum::VarType::Date: {
      const lum::Date d = v.Date();
      if (!d.HasDate()) return lum::SqlTime(d);
      return d.HasTime() ? lum::SqlDateTime(d) : lum::SqlDate(d);
    }
    default:
      return v.IsNumeric() ? lum::SqlNumber(v) : lum::SqlText(v.ToText());
  }
}

std::string SqlNameOf(const std::string& n) {
  std::string out;
  lum::AppendSqlName(out, n);
  return out;
}

// A look-up's statement, to be used as a derived table.
std::string Statement(const std::string& sql) {
  std::string s(lum::Trim(sql));
  while (!s.empty() && (s.back() == ';' || s.back() == ' ')) s.pop_back();
  return s;
}

lum::cEntornoDatos& Environment() {
  lum::cEntornoDatos* e = lum::Session().EntornoDatos.get();
  if (!e) lum::Raise(lum::err::NoSourceOrConnection, "La sesion no tiene base de datos");
  return *e;
}

}  // namespace

// While a window of ours is up (a message, the pick list, a question): the focus changes it causes
// are not the person leaving a field; once it is closed the form's window is active again, with
// the focus where it was.
class FormView::Modal {
 public:
  explicit Modal(FormView& v) : v_(v), before_(v.notifying_), focus_(QApplication::focusWidget()) {
    v_.notifying_ = true;
  }
  ~Modal() {
    v_.notifying_ = before_;
    if (QWidget* w = v_.window()) w->activateWindow();
    if (focus_) focus_->setFocus();
  }
  Modal(const Modal&) = delete;
  Modal& operator=(const Modal&) = delete;

 private:
  FormView& v_;
  bool before_;
  QPointer<QWidget> focus_;
};

template <class F>
bool FormView::Try(F&& f) {
  try {
    f();
    return true;
  } catch (const lum::Failure& x) {
    Warn(x.Description());
  } catch (const std::exception& x) {
    Warn(x.what());
  }
  return false;
}

FormView::FormView(lum::cFormularioPtr form, QWidget* parent)
    : QWidget(parent), form_(std::move(form)) {
  setObjectName(Q(form_->CodForm));
  // Ver SQL shows the statements with the lost-update guard the save gives them.
  form_->SeccionM()->ControlConcurrencia = true;
  if (form_->SeccionM()->TieneSub) form_->SeccionD()->ControlConcurrencia = true;
  Build();
  Query();
  ShowCurrent();
}

FormView::~FormView() {
  // The grid's editor may still be open: its delegate goes with the grid, before the model.
  if (detail_) detail_->setModel(nullptr);
}

void FormView::Build() {
  auto* raiz = new QVBoxLayout(this);

  // The master's editors, in a scroll area: a form of many fields keeps the window's size.
  master_ = new QScrollArea(this);
  master_->setObjectName("Maestro");
  master_->setWidgetResizable(true);
  master_->setFrameShape(QFrame::NoFrame);
  master_->setFocusPolicy(Qt::NoFocus);
  auto* hoja = new QWidget(master_);
  auto* filas = new QVBoxLayout(hoja);
  filas->setContentsMargins(4, 4, 4, 4);
  filas->setSpacing(4);

  // A field with a percent position shares its row (Fila) with the others of that row: the row is
  // a grid of 100 equal columns and each field spans its percent of them.
  std::map<int, QGridLayout*> porFila;
  editors_.reserve(size_t(form_->SeccionM()->Campos()->Count()));
  for (const lum::cCampoPtr& c : *form_->SeccionM()->Campos()) {
    if (IsHidden(*c)) continue;
    Editor e;
    e.field = c;
    e.locked = lum::EqualsNoCase(c->Estilo, "BLOQUEADO");
    QWidget* celda = MakeEditor(c, e, hoja);
    if (c->PorcentPosX >= 0 && c->PorcentAncho > 0) {
      QGridLayout*& grid = porFila[c->Fila];
      if (!grid) {
        grid = new QGridLayout;
        for (int i = 0; i < 100; ++i) grid->setColumnStretch(i, 1);
        filas->addLayout(grid);
      }
      const int x = std::clamp(static_cast<int>(std::lround(c->PorcentPosX)), 0, 99);
      const int ancho = std::clamp(static_cast<int>(std::lround(c->PorcentAncho)), 1, 100 - x);
      grid->addWidget(celda, 0, x, 1, ancho);
    } else {
      filas->addWidget(celda);
    }
    editors_.push_back(e);
  }
  filas->addStretch();
  master_->setWidget(hoja);
  for (size_t i = 0; i < editors_.size(); ++i) {
    editors_[i].widget->setProperty("lumEditor", int(i));
    editors_[i].widget->installEventFilter(this);
  }

  const auto Boton = [this](QLayout* fila, const char* nombre, const QString& texto, auto accion) {
    auto* b = new QPushButton(texto, this);
    b->setObjectName(nombre);
    // Clicking a button leaves the focus where it is: the editor being typed into is read by
    // the button's action itself.
    b->setFocusPolicy(Qt::NoFocus);
    connect(b, &QPushButton::clicked, this, accion);
    fila->addWidget(b);
    return b;
  };

  // The search and the browse, above the fields.
  auto* barra = new QHBoxLayout;
  raiz->addLayout(barra);

  if (!form_->SeccionM()->TieneSub) {
    raiz->addWidget(master_, 1);
  } else {
    // The fields above, the lines below; the person may move the division.
    splitter_ = new QSplitter(Qt::Vertical, this);
    splitter_->setObjectName("Division");
    splitter_->setChildrenCollapsible(false);
    splitter_->addWidget(master_);
    raiz->addWidget(splitter_, 1);
    connect(splitter_, &QSplitter::splitterMoved, this, [this] { splitterMoved_ = true; });
    detail_ = new QTableView(this);
    detail_->setObjectName("Detalle");
    lines_ = new LinesModel(form_, detail_);
    lines_->OnChange = [this] { LinesChanged(); };
    detail_->setModel(lines_);
    detail_->setItemDelegate(
        delegate_ = new LineDelegate(
            lines_, detail_, [this](const std::string& m) { Warn(m); },
            [this](const lum::cCampoPtr& c, const QString& texto, QString& valor) {
              std::string desc;
              return Pick(*c, texto, valor, desc);
            }));
    detail_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed);
    detail_->setSelectionMode(QAbstractItemView::SingleSelection);
    detail_->verticalHeader()->setDefaultSectionSize(detail_->fontMetrics().height() + 8);
    for (int col = 0; col < lines_->columnCount(); ++col) {
      const lum::cCampo& c = *lines_->Field(col);
      detail_->setColumnWidth(col, Px(c.AnchoCampo > 0 ? c.AnchoCampo : kAnchoPred));
    }
    detail_->installEventFilter(this);
    connect(detail_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { RefreshButtons(); });
    splitter_->addWidget(detail_);
    splitter_->setStretchFactor(1, 1);

    auto* pie = new QHBoxLayout;
    raiz->addLayout(pie);
    addLine_ = Boton(pie, "AgregarLinea", "Agregar línea (Ins)", [this] { AddLine(); });
    removeLine_ = Boton(pie, "QuitarLinea", "Quitar línea (Supr)", [this] { RemoveLine(); });
    pie->addStretch();
    BuildTotals(this, pie);
  }

  previous_ = Boton(barra, "Anterior", "<", [this] { Move(-1); });
  previous_->setToolTip("Registro anterior");
  next_ = Boton(barra, "Siguiente", ">", [this] { Move(1); });
  next_->setToolTip("Registro siguiente");
  position_ = new QLabel(this);
  position_->setObjectName("Posicion");
  position_->setMinimumWidth(Px(1800));
  barra->addWidget(position_);
  barra->addStretch();
  auto* buscarRotulo = new QLabel("Buscar por", this);
  barra->addWidget(buscarRotulo);
  searchField_ = new QComboBox(this);
  searchField_->setObjectName("BuscarCampo");
  for (const Editor& e : editors_) {
    if (!e.field->TablaAct.empty()) searchField_->addItem(Q(e.field->Rotulo()), Q(e.field->Nombre));
  }
  barra->addWidget(searchField_);
  searchText_ = new QLineEdit(this);
  searchText_->setObjectName("BuscarTexto");
  searchText_->setPlaceholderText("valor");
  searchText_->setFixedWidth(Px(2000));
  buscarRotulo->setBuddy(searchText_);
  const auto lookup = [this] {
    Search(searchField_->currentData().toString().toStdString(), searchText_->text().toStdString());
  };
  connect(searchText_, &QLineEdit::returnPressed, this, lookup);
  barra->addWidget(searchText_);
  searchButton_ = Boton(barra, "Buscar", "&Buscar", lookup);

  auto* botones = new QHBoxLayout;
  raiz->addLayout(botones);
  botones->addStretch();
  new_ = Boton(botones, "Nuevo", "&Nuevo", [this] { New(); });
  edit_ = Boton(botones, "Editar", "&Editar", [this] { Edit(); });
  delete_ = Boton(botones, "Eliminar", "E&liminar", [this] { Delete(); });
  cancel_ = Boton(botones, "Cancelar", "&Cancelar", [this] { Cancel(); });
  save_ = Boton(botones, "Guardar", "&Guardar", [this] { Save(); });
  showSql_ = Boton(botones, "VerSQL", "Ver &SQL", [this] { ShowSql(); });
}

QWidget* FormView::MakeEditor(const lum::cCampoPtr& c, Editor& e, QWidget* padre) {
  const bool posicionado = c->PorcentPosX >= 0 && c->PorcentAncho > 0;
  auto* celda = new QWidget(padre);
  auto* h = new QHBoxLayout(celda);
  h->setContentsMargins(0, 0, 0, 0);
  auto* titulo = new QLabel(Q(c->Titulo), celda);
  const int anchoTitulo = Px(c->AnchoTitulo > 0 ? c->AnchoTitulo : kAnchoPred);
  titulo->setFixedWidth(anchoTitulo);
  // A title wider than its width in this font takes two lines (only then: wrapping labels cost
  // the layout a second pass).
  if (titulo->fontMetrics().horizontalAdvance(titulo->text()) > anchoTitulo - 2)
    titulo->setWordWrap(true);
  h->addWidget(titulo);

  if (c->TipoEnum == lum::cTipoD::Logico) {
    auto* b = new QCheckBox(celda);
    const std::string nombre = c->Nombre;
    connect(b, &QCheckBox::toggled, this, [this, nombre](bool on) {
      if (!Editing()) return;
      Try([&] { form_->Teclear(nombre, on ? "Sí" : "No"); });
      RefreshValues(false);
    });
    e.widget = b;
  } else if (c->TipoEnum == lum::cTipoD::TextoML) {
    auto* t = new QPlainTextEdit(celda);
    t->setTabChangesFocus(true);
    if (c->Alto > 0) t->setFixedHeight(Px(c->Alto));
    e.widget = t;
  } else {
    auto* l = new QLineEdit(celda);
    l->setAlignment(AlignmentOf(*c));
    if (c->LargoMax > 0) l->setMaxLength(c->LargoMax);
    e.widget = l;
  }
  e.widget->setObjectName(Q(c->Nombre));
  if (!c->MensajeBE.empty()) e.widget->setToolTip(Q(c->MensajeBE));
  if (!posicionado) e.widget->setFixedWidth(Px(c->AnchoCampo > 0 ? c->AnchoCampo : kAnchoPred));
  titulo->setBuddy(e.widget);
  h->addWidget(e.widget, posicionado ? 1 : 0);
  if (e.locked) {
    // Locked: greyed, read-only, and out of the keyboard's way.
    e.widget->setFocusPolicy(Qt::NoFocus);
    if (qobject_cast<QCheckBox*>(e.widget)) {
      e.widget->setEnabled(false);
    } else {
      // The window's grey behind the value, which stays as readable as any other.
      QPalette p = e.widget->palette();
      p.setColor(QPalette::Base, p.color(QPalette::Window));
      e.widget->setPalette(p);
    }
  }

  // A look-up: F4 in the editor or its button opens the pick list on the field's statement.
  if (HasLookup(*c)) {
    e.lookup = new QToolButton(celda);
    e.lookup->setObjectName(Q(c->Nombre + "Buscar"));
    e.lookup->setText("...");
    e.lookup->setToolTip("Escoger de la lista (F4)");
    e.lookup->setFocusPolicy(Qt::NoFocus);
    const size_t i = editors_.size();
    connect(e.lookup, &QToolButton::clicked, this, [this, i] { OpenLookup(editors_[i]); });
    h->addWidget(e.lookup);
    if (c->AnchoDesc > 0) {
      e.description = new QLabel(celda);
      e.description->setObjectName(Q(c->Nombre + "Desc"));
      e.description->setFixedWidth(Px(c->AnchoDesc));
      e.description->setFrameShape(QFrame::StyledPanel);
      h->addWidget(e.description);
    }
  }
  if (!posicionado) h->addStretch();
  return celda;
}

void FormView::BuildTotals(QWidget* padre, QHBoxLayout* fila) {
  const lum::RecordsetPtr& st = form_->ClnRsST;
  if (!st || st->State() != lum::adStateOpen) return;
  const lum::RecordsetPtr c = st->Clone();
  const auto Numero = [&](const char* columna) {
    const lum::Variant v = c->Value(columna);
    return v.IsNull() ? 0 : static_cast<int>(std::lround(lum::ToDouble(v)));
  };
  for (int n = 1; !c->Eof(); c->MoveNext(), ++n) {
    const lum::Variant etiqueta = c->Value("EtiquetaST");
    auto* t = new QLabel(Q(etiqueta.IsNull() ? std::string() : lum::ToText(etiqueta)), padre);
    t->setObjectName(QString("EtiquetaST%1").arg(n));
    t->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (const int w = Numero("AnchoTitST"); w > 0) t->setMinimumWidth(Px(w));
    auto* v = new QLabel(padre);
    v->setObjectName(QString("ST%1").arg(n));
    v->setFrameShape(QFrame::StyledPanel);
    v->setFrameShadow(QFrame::Sunken);
    v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    v->setMinimumWidth(Px(std::max(Numero("AnchoST"), 600)));
    fila->addWidget(t);
    fila->addWidget(v);
    totals_.push_back(v);
  }
}

void FormView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Split();
}

void FormView::Split() {
  if (!splitter_ || splitterMoved_) return;
  // The fields get the height they need while the grid keeps room for a few lines.
  const int alto = splitter_->height() - splitter_->handleWidth();
  if (alto <= 0) return;
  const int campos = master_->widget()->sizeHint().height() + 2 * master_->frameWidth();
  const int lineas = detail_->horizontalHeader()->sizeHint().height() +
                     5 * detail_->verticalHeader()->defaultSectionSize() +
                     2 * detail_->frameWidth();
  const int arriba = std::max(std::min(campos, alto - lineas), alto / 3);
  splitter_->setSizes({arriba, alto - arriba});
}

// --- the records

bool FormView::HasCurrent() const {
  if (!keys_.empty()) return !current_.empty();
  return records_ && records_->RecordCount() > 0 && !records_->Bof() && !records_->Eof();
}

int FormView::RecordCount() const {
  if (!keys_.empty()) return total_;
  return records_ ? records_->RecordCount() : 0;
}

int FormView::Position() const {
  if (!HasCurrent()) return 0;
  return keys_.empty() ? records_->AbsolutePosition() : place_;
}

std::string FormView::Source() const {
  const lum::cSeccion& m = *form_->SeccionM();
  return SqlNameOf(m.ObjetoSQL.empty() ? m.TablaPri : m.ObjetoSQL);
}

std::string FormView::Where(const std::string& condicion) const {
  if (condicion.empty()) return form_->FiltroWhere;
  return form_->FiltroWhere.empty() ? " WHERE " + condicion
                                    : form_->FiltroWhere + " AND (" + condicion + ")";
}

std::string FormView::KeyOrder(bool descendente) const {
  std::string out;
  for (const std::string& k : keys_)
    out += (out.empty() ? "" : ", ") + SqlNameOf(k) + (descendente ? " DESC" : "");
  return out;
}

std::string FormView::KeysBeyond(const char* op, const std::vector<lum::Variant>& llave) const {
  // In key order: the first key column beyond the value, or equal and the next one beyond...
  std::string out, iguales;
  for (size_t i = 0; i < keys_.size(); ++i) {
    const std::string k = SqlNameOf(keys_[i]);
    const std::string v = SqlValue(llave[i]);
    out += (out.empty() ? "(" : " OR (") + iguales + k + " " + op + " " + v + ")";
    iguales += k + " = " + v + " AND ";
  }
  return out;
}

std::vector<lum::Variant> FormView::FirstKey(const std::string& condicion, bool descendente) {
  const lum::RecordsetPtr rs =
      Environment().Abrir("SELECT " + KeyOrder(false) + " FROM " + Source() + Where(condicion) +
                              " ORDER BY " + KeyOrder(descendente) + " LIMIT 1",
                          lum::adOpenStatic, lum::adLockReadOnly);
  std::vector<lum::Variant> llave;
  if (rs->Eof()) return llave;
  for (const std::string& k : keys_) llave.push_back(rs->Value(k));
  return llave;
}

int FormView::Count(const std::string& condicion) {
  const lum::RecordsetPtr rs =
      Environment().Abrir("SELECT COUNT(*) FROM " + Source() + Where(condicion), lum::adOpenStatic,
                          lum::adLockReadOnly);
  return lum::ToInt32(rs->Fields().Item(0).Value());
}

void FormView::Query() {
  lum::cSeccion& m = *form_->SeccionM();
  // The key columns: the fields that key the section's first table (LLAVE, LLAVECOMB), else the
  // unique key or the two keys of a combined one; each must be a field, so that the record's key
  // can be told after a save.
  keys_.clear();
  for (const lum::cCampoPtr& f : *m.Campos()) {
    const bool llave =
        lum::EqualsNoCase(f->Origen, "LLAVE") || lum::EqualsNoCase(f->Origen, "LLAVECOMB");
    if (llave && lum::EqualsNoCase(f->TablaAct, m.TablaPri)) keys_.push_back(f->Nombre);
  }
  if (keys_.empty() && !m.LlaveUnica.empty()) keys_.push_back(m.LlaveUnica);
  if (keys_.empty()) {
    if (!m.Llave1.empty()) keys_.push_back(m.Llave1);
    if (!m.Llave2.empty()) keys_.push_back(m.Llave2);
  }
  for (const std::string& k : keys_) {
    bool field = false;
    for (const lum::cCampoPtr& f : *m.Campos()) field = field || lum::EqualsNoCase(f->Nombre, k);
    if (!field) {
      keys_.clear();
      break;
    }
  }
  records_.reset();
  current_.clear();
  place_ = total_ = 0;
  if (!keys_.empty()) {
    try {
      // Browsed by key: how many there are and the first; the others are asked for as the
      // person moves, each record read when it is shown.
      total_ = Count("");
      current_ = FirstKey("", false);
      place_ = current_.empty() ? 0 : 1;
      return;
    } catch (const lum::Failure&) {
      keys_.clear();  // a view without those columns: whole records
    }
  }
  records_ = Environment().Abrir("SELECT * FROM " + Source() + Where(""), lum::adOpenStatic,
                                 lum::adLockReadOnly);
}

lum::RecordsetPtr FormView::CurrentRecord() {
  if (keys_.empty()) return records_;
  std::string sql = "SELECT * FROM " + Source();
  const char* y = " WHERE ";
  for (size_t i = 0; i < keys_.size(); ++i) {
    sql += y + SqlNameOf(keys_[i]) + " = " + SqlValue(current_[i]);
    y = " AND ";
  }
  return Environment().Abrir(sql, lum::adOpenStatic, lum::adLockReadOnly);
}

std::vector<lum::Variant> FormView::CurrentKey() const {
  std::vector<lum::Variant> llave;
  lum::cSeccion& m = *form_->SeccionM();
  for (const std::string& k : keys_) {
    const lum::cCampoPtr f = m.CampoDe(k);
    llave.push_back(f->Tipar(f->ValorActual()));
  }
  return llave;
}

void FormView::Locate(const std::vector<lum::Variant>& llave) {
  if (keys_.empty()) {
    if (records_ && records_->RecordCount() > 0) records_->MoveFirst();
    return;
  }
  std::string igual;
  if (llave.size() == keys_.size()) {
    for (size_t i = 0; i < keys_.size(); ++i)
      igual += (igual.empty() ? "" : " AND ") + SqlNameOf(keys_[i]) + " = " + SqlValue(llave[i]);
  }
  if (igual.empty() || Count(igual) == 0) {
    current_ = FirstKey("", false);
    place_ = current_.empty() ? 0 : 1;
    return;
  }
  current_ = llave;
  place_ = Count(KeysBeyond("<", llave)) + 1;
}
void FormView::ShowCurrent() {
  Try([&] {
    if (HasCurrent()) {
      const lum::RecordsetPtr rs = CurrentRecord();
      if (rs && !rs->Eof()) form_->MostrarRegistro(rs);
    } else if (form_->EnEdicion()) {
      form_->CancelarRegistro();
    }
  });
  for (Editor& e : editors_) e.described.reset();  // the look-ups are asked afresh
  if (lines_) lines_->Reload();
  Refresh();
}

std::string FormView::Describe() const {
  lum::cSeccion& m = *form_->SeccionM();
  std::string out;
  for (const std::string& k : keys_) {
    const lum::cCampoPtr f = m.CampoDe(k);
    out += (out.empty() ? "" : ", ") + f->Rotulo() + " " + f->Mostrar();
  }
  return out.empty() ? form_->Titulo : out;
}

bool FormView::HasChanges() const {
  if (!Editing()) return false;
  for (const Editor& e : editors_)
    if (!e.locked && TextOf(e) != e.shown) return true;
  for (const lum::cCampoPtr& f : *form_->SeccionM()->Campos())
    if (f->Tecleado) return true;
  return form_->SeccionM()->TieneSub && form_->SeccionD()->LineasCambiadas();
}

bool FormView::MayLeave() {
  if (!Editing()) return true;
  if (!HasChanges()) {
    Try([&] { form_->CancelarRegistro(); });
    return true;
  }
  uint8_t r = 2;
  {
    const Modal modal(*this);
    Try([&] {
      r = lum::LumRutinas().MsgMio(
          "Cambios sin guardar",
          "El registro " + Describe() + " tiene cambios que no se han guardado.",
          lum::Variant("Guardar;Descartar;Volver"), 0, 2);
    });
  }
  if (r == 0) return Save();
  if (r == 1) {
    Try([&] { form_->CancelarRegistro(); });
    return true;
  }
  return false;
}

void FormView::New() {
  if (Editing()) return;
  if (!Try([&] { form_->NuevoRegistro(); })) return;
  if (lines_) lines_->Reload();
  Refresh();
  FocusFirst();
}

void FormView::Edit() {
  if (Editing() || !form_->HayRegistro()) return;
  if (!Try([&] { form_->EditarRegistro(); })) return;
  if (lines_) lines_->Reload();
  Refresh();
  FocusFirst();
}

void FormView::Cancel() {
  if (!Editing()) return;
  const bool nuevo = form_->EsRegistroNuevo();
  Try([&] { form_->CancelarRegistro(); });
  if (nuevo) {
    ShowCurrent();
    return;
  }
  if (lines_) lines_->Reload();
  Refresh();
}

bool FormView::Save() {
  if (!Editing()) return false;
  if (!ReadPending()) return false;
  std::vector<lum::ProblemaCampo> problemas;
  if (!Try([&] { problemas = form_->Validar(); })) return false;
  if (!problemas.empty()) {
    std::string texto = "No se guardó el registro:";
    for (const lum::ProblemaCampo& p : problemas) texto += "\n" + p.Mensaje;
    Warn(texto);
    FocusProblem(problemas.front());
    return false;
  }
  const bool nuevo = form_->EsRegistroNuevo();
  if (!Try([&] { form_->GuardarRegistro(); })) return false;
  const std::string quien = Describe();
  Try([&] {
    const std::vector<lum::Variant> llave = CurrentKey();
    Query();
    Locate(llave);
  });
  ShowCurrent();
  Notify(Q((nuevo ? "Registro agregado: " : "Registro guardado: ") + quien));
  return true;
}

bool FormView::Delete() {
  if (Editing() || !HasCurrent() || !form_->HayRegistro()) return false;
  const std::string quien = Describe();
  const int32_t n = form_->SeccionM()->TieneSub ? form_->SeccionD()->CantidadLineas() : 0;
  std::string pregunta = "¿Eliminar " + quien;
  if (n > 0) pregunta += n == 1 ? " y su línea" : " y sus " + std::to_string(n) + " líneas";
  pregunta += "? No se puede deshacer.";
  uint8_t r = 1;
  {
    const Modal modal(*this);
    if (!Try([&] {
          r = lum::LumRutinas().MsgMio("Eliminar registro", pregunta,
                                       lum::Variant("Eliminar;Cancelar"), 1, 1);
        }))
      return false;
  }
  if (r != 0) return false;
  const int lugar = Position();
  const std::vector<lum::Variant> borrado = current_;
  if (!Try([&] { form_->EliminarRegistro(); })) {
    ShowCurrent();
    return false;
  }
  Try([&] {
    if (keys_.empty()) {
      Query();
      if (records_ && records_->RecordCount() > 0) {
        records_->MoveFirst();
        for (int i = 1; i < std::min(lugar, records_->RecordCount()); ++i) records_->MoveNext();
      }
      return;
    }
    // The next record takes its place, or the one before when it was the last.
    total_ = Count("");
    current_ = FirstKey(KeysBeyond(">", borrado), false);
    if (current_.empty()) {
      current_ = FirstKey(KeysBeyond("<", borrado), true);
      place_ = current_.empty() ? 0 : total_;
    }
  });
  ShowCurrent();
  Notify(Q("Registro eliminado: " + quien));
  return true;
}

void FormView::ShowSql() {
  std::string texto;
  // What the save would run, before the numbers it generates are taken.
  if (!Try([&] {
        if (const auto script = form_->SeccionM()->GenerarScript())
          for (const std::string& s : *script) texto += s + ";\n";
        if (form_->SeccionM()->TieneSub)
          for (const std::string& s : form_->SeccionD()->GenerarLineas()) texto += s + ";\n";
      }))
    return;
  const Modal modal(*this);
  lum::LumRutinas().VerSQL(texto);
}

void FormView::Move(int paso) {
  if (RecordCount() == 0 || !MayLeave()) return;
  Try([&] {
    if (!keys_.empty()) {
      if (current_.empty()) return;
      const std::vector<lum::Variant> otra =
          FirstKey(KeysBeyond(paso < 0 ? "<" : ">", current_), paso < 0);
      if (otra.empty()) return;
      current_ = otra;
      place_ += paso < 0 ? -1 : 1;
      return;
    }
    if (paso < 0) {
      records_->MovePrevious();
      if (records_->Bof()) records_->MoveFirst();
    } else {
      records_->MoveNext();
      if (records_->Eof()) records_->MoveLast();
    }
  });
  ShowCurrent();
}

bool FormView::Search(const std::string& field, const std::string& texto) {
  if (!MayLeave()) return false;
  lum::cSeccion& m = *form_->SeccionM();
  lum::cCampoPtr f;
  lum::Variant valor;
  if (!Try([&] {
        f = m.CampoDe(field);
        valor = f->Tipar(f->Leer(texto));
      }))
    return false;
  if (IsBlank(valor)) {
    Notify(Q("Escriba el valor de «" + f->Rotulo() + "» que busca"));
    return false;
  }
  const bool prefijo = f->Clase() == lum::TextKind::Text;
  bool hallado = false;
  Try([&] {
    if (keys_.empty()) {
      // Whole records: looked for among them.
      const std::string buscado = lum::FoldCase(f->Mostrar(valor));
      for (records_->MoveFirst(); !records_->Eof(); records_->MoveNext()) {
        const std::string t = lum::FoldCase(f->Mostrar(f->Tipar(records_->Value(f->Nombre))));
        if (prefijo ? t.rfind(buscado, 0) == 0 : t == buscado) {
          hallado = true;
          return;
        }
      }
      records_->MoveFirst();
      return;
    }
    std::string condicion = SqlNameOf(f->Nombre);
    condicion +=
        prefijo ? " LIKE " + lum::SqlText(lum::ToText(valor) + "%") : " = " + SqlValue(valor);
    const std::vector<lum::Variant> llave = FirstKey(condicion, false);
    if (llave.empty()) return;
    Locate(llave);
    hallado = true;
  });
  if (hallado) ShowCurrent();
  Notify(Q(hallado ? "Encontrado: " + Describe()
                   : "Ningún registro con «" + f->Rotulo() + "» " +
                         (prefijo ? "que empiece por " : "igual a ") + f->Mostrar(valor)));
  return hallado;
}

// --- the editors

QString FormView::TextOf(const Editor& e) const {
  if (auto* l = qobject_cast<QLineEdit*>(e.widget)) return l->text();
  if (auto* t = qobject_cast<QPlainTextEdit*>(e.widget)) return t->toPlainText();
  return e.shown;  // a check box writes its value as it is clicked
}

bool FormView::Leave(Editor& e) {
  if (!Editing() || e.locked || notifying_) return true;
  const QString texto = TextOf(e);
  const std::string nombre = e.field->Nombre;
  if (texto != e.shown) {
    try {
      form_->Teclear(nombre, texto.toStdString());
    } catch (const lum::Failure& f) {
      Refuse(e, f.Description());
      return false;
    }
    e.shown = texto;
    RefreshValues(false);  // the value as the field shows it, and the formulas that follow it
    RefreshButtons();
  }
  std::vector<lum::ProblemaCampo> problemas;
  try {
    problemas = form_->SeccionM()->ValidarCampo(nombre);
  } catch (const lum::Failure& f) {
    Refuse(e, f.Description());
    return false;
  }
  if (!problemas.empty()) {
    Refuse(e, problemas.front().Mensaje);
    return false;
  }
  return true;
}

bool FormView::ReadPending() {
  // The field being typed into first, then any other whose text was typed and not read yet.
  QWidget* foco = QApplication::focusWidget();
  for (Editor& e : editors_)
    if (e.widget == foco && !Leave(e)) return false;
  for (Editor& e : editors_)
    if (!e.locked && TextOf(e) != e.shown && !Leave(e)) return false;
  // A cell being typed into.
  return !delegate_ || delegate_->Finish();
}

void FormView::Refuse(Editor& e, const std::string& motivo) {
  Warn(motivo);
  e.widget->setFocus();
  if (auto* l = qobject_cast<QLineEdit*>(e.widget)) l->selectAll();
}

bool FormView::Pick(const lum::cCampo& c, const QString& texto, QString& valor, std::string& desc) {
  lum::Variant v;
  std::string registro;
  int32_t filas = 0;
  lum::LumRutinas rutinas;
  const Modal modal(*this);
  const bool escogido = rutinas.Escoger(c.AnchoCols, texto.toStdString(), c.SqlColRet, v, c.SqlEL,
                                        desc, registro, filas);
  if (!escogido) return false;
  valor = Q(v.IsNull() ? std::string() : v.ToText());
  return true;
}

void FormView::OpenLookup(Editor& e) {
  if (!Editing() || e.locked) return;
  QString valor;
  std::string desc;
  const bool escogido = Pick(*e.field, TextOf(e), valor, desc);
  e.widget->setFocus();
  if (!escogido) return;
  if (auto* l = qobject_cast<QLineEdit*>(e.widget)) l->setText(valor);
  Leave(e);
}

void FormView::DescribeValue(Editor& e) {
  if (!e.description) return;
  const lum::cCampo& c = *e.field;
  const lum::Variant v = c.Tipar(c.ValorActual());
  // Asked again only when the value changed: the form is drawn again at every keystroke's end.
  const bool hay = form_->HayRegistro() && !IsBlank(v);
  const std::string valor = hay ? SqlValue(v) : std::string();
  if (e.described && *e.described == valor) return;
  e.described = valor;
  QString texto;
  if (hay) {
    // The description is the second column of the look-up's row whose returned column holds the
    // value; none when the value is not in the list.
    try {
      const std::string sql = Statement(c.SqlEL);
      if (e.returnColumn.empty()) {
        const lum::RecordsetPtr rs =
            Environment().Abrir("SELECT * FROM (" + sql + ") lista WHERE 1 = 0", lum::adOpenStatic,
                                lum::adLockReadOnly);
        const int col = std::max(1, static_cast<int>(c.SqlColRet)) - 1;
        if (col < rs->Fields().Count() && rs->Fields().Count() >= 2)
          e.returnColumn = rs->Fields().Item(col).Name();
      }
      if (!e.returnColumn.empty()) {
        const lum::RecordsetPtr rs =
            Environment().Abrir("SELECT * FROM (" + sql + ") lista WHERE " +
                                    SqlNameOf(e.returnColumn) + " = " + SqlValue(v),
                                lum::adOpenStatic, lum::adLockReadOnly);
        if (!rs->Eof()) {
          const lum::Variant d = rs->Fields().Item(1).Value();
          texto = d.IsNull() ? QString() : Q(d.ToText());
        }
      }
    } catch (const lum::Failure&) {
      texto.clear();  // a look-up that does not run has no description; the pick list says why
    }
  }
  e.description->setText(texto);
}

void FormView::FocusFirst() {
  for (const Editor& e : editors_) {
    if (e.widget->focusPolicy() != Qt::NoFocus && e.widget->isEnabled()) {
      e.widget->setFocus();
      if (auto* l = qobject_cast<QLineEdit*>(e.widget)) l->selectAll();  // typing replaces it
      master_->ensureWidgetVisible(e.widget);
      return;
    }
  }
}

void FormView::FocusProblem(const lum::ProblemaCampo& p) {
  if (p.Linea == 0) {
    for (const Editor& e : editors_) {
      if (lum::EqualsNoCase(e.field->Nombre, p.Campo) && e.widget->focusPolicy() != Qt::NoFocus) {
        e.widget->setFocus();
        master_->ensureWidgetVisible(e.widget);
        return;
      }
    }
    return;
  }
  if (!lines_) return;
  for (int col = 0; col < lines_->columnCount(); ++col) {
    if (lum::EqualsNoCase(lines_->Field(col)->Nombre, p.Campo)) {
      detail_->setFocus();
      detail_->setCurrentIndex(lines_->index(p.Linea - 1, col));
      return;
    }
  }
}

// --- the lines

void FormView::AddLine() {
  if (!Editing() || !lines_) return;
  int fila = -1;
  if (!Try([&] { fila = lines_->Add(); })) return;
  detail_->setFocus();
  for (int col = 0; col < lines_->columnCount(); ++col) {
    const QModelIndex i = lines_->index(fila, col);
    if (lines_->Editable(i)) {
      detail_->setCurrentIndex(i);
      detail_->edit(i);
      return;
    }
  }
}

void FormView::RemoveLine() {
  if (!Editing() || !lines_) return;
  const QModelIndex i = detail_->currentIndex();
  if (!i.isValid()) return;
  if (!Try([&] { lines_->Remove(i.row()); })) return;
  const int filas = lines_->rowCount();
  if (filas > 0) detail_->setCurrentIndex(lines_->index(std::min(i.row(), filas - 1), i.column()));
  RefreshButtons();
}

void FormView::LookupInLine() {
  const QModelIndex i = detail_->currentIndex();
  if (!lines_->Editable(i) || !lines_->HasLookup(i.column())) return;
  QString valor;
  std::string desc;
  if (!Pick(*lines_->Field(i.column()), lines_->Text(i), valor, desc)) return;
  std::string motivo;
  if (!lines_->Leave(i, valor, motivo)) Warn(motivo);
}

void FormView::LinesChanged() {
  RefreshValues(false);
  RefreshTotals();
  RefreshButtons();
}

// --- drawing

void FormView::Refresh() {
  RefreshValues(true);
  RefreshTotals();
  RefreshButtons();
}

void FormView::RefreshValues(bool todo) {
  const bool editando = Editing();
  const bool hay = form_->HayRegistro();
  for (Editor& e : editors_) {
    const lum::cCampo& c = *e.field;
    const bool escribible = editando && !e.locked;
    // What the person typed stays until the editor is left (or the record is shown afresh).
    const bool tecleando = !todo && editando && TextOf(e) != e.shown;
    const QString texto = hay ? Q(c.Mostrar()) : QString();
    if (auto* l = qobject_cast<QLineEdit*>(e.widget)) {
      if (!tecleando) {
        l->setText(texto);
        l->setCursorPosition(0);
        e.shown = texto;
      }
      l->setReadOnly(!escribible);
    } else if (auto* t = qobject_cast<QPlainTextEdit*>(e.widget)) {
      if (!tecleando) {
        t->setPlainText(texto);
        e.shown = t->toPlainText();
      }
      t->setReadOnly(!escribible);
    } else if (auto* b = qobject_cast<QCheckBox*>(e.widget)) {
      const QSignalBlocker quieto(b);
      b->setChecked(hay && IsTicked(c));
      b->setEnabled(escribible);
      e.shown = texto;
    }
    if (e.lookup) e.lookup->setEnabled(escribible);
    DescribeValue(e);
  }
}

void FormView::RefreshTotals() {
  for (size_t i = 0; i < totals_.size(); ++i) {
    QString texto;
    if (form_->HayRegistro()) {
      try {
        texto = Q(form_->TextoST(int32_t(i) + 1));
      } catch (const lum::Failure&) {
        texto.clear();
      }
    }
    totals_[i]->setText(texto);
  }
}

void FormView::RefreshButtons() {
  const lum::cSeccion& m = *form_->SeccionM();
  const bool editando = Editing();
  const bool shown = form_->HayRegistro() && !form_->EsRegistroNuevo() && HasCurrent();
  const int32_t lineas = lines_ ? form_->SeccionD()->CantidadLineas() : 0;
  const bool borraLineas = !lines_ || lineas == 0 || form_->SeccionD()->PermitirDELETE;
  new_->setEnabled(!editando && m.PermitirADD);
  edit_->setEnabled(!editando && m.PermitirEDIT && shown);
  delete_->setEnabled(!editando && m.PermitirDELETE && borraLineas && shown);
  cancel_->setEnabled(editando);
  save_->setEnabled(editando);
  showSql_->setEnabled(editando);
  const int n = RecordCount();
  previous_->setEnabled(n > 1 && Position() > 1);
  next_->setEnabled(n > 1 && Position() < n);
  searchButton_->setEnabled(n > 0);
  if (lines_) {
    const lum::cSeccion& d = *form_->SeccionD();
    const QModelIndex i = detail_->currentIndex();
    addLine_->setEnabled(editando && d.PermitirADD);
    removeLine_->setEnabled(editando && i.isValid() && i.row() < lineas &&
                            (d.PermitirDELETE || form_->SeccionD()->LineaNueva(i.row() + 1)));
  }
  position_->setText(editando       ? (form_->EsRegistroNuevo()
                                           ? QString("Registro nuevo")
                                           : QString("Editando %1 de %2").arg(Position()).arg(n))
                     : HasCurrent() ? QString("Registro %1 de %2").arg(Position()).arg(n)
                                    : QString("Sin registros"));
}

void FormView::Notify(const QString& texto) {
  status_ = texto;
  if (onNotice_) onNotice_(texto);
}

void FormView::Warn(const std::string& texto) {
  const Modal modal(*this);
  lum::CurrentDialogs().MessageBox(texto, lum::MsgBoxButtons::OK, lum::MsgBoxIcon::Exclamation,
                                   form_->Titulo);
}

// --- keys

bool FormView::eventFilter(QObject* watched, QEvent* event) {
  if (detail_ && watched == detail_) {
    if (event->type() == QEvent::KeyPress) {
      auto* k = static_cast<QKeyEvent*>(event);
      if (k->modifiers() & ~(Qt::KeypadModifier)) return QWidget::eventFilter(watched, event);
      switch (k->key()) {
        case Qt::Key_Insert:
          AddLine();
          return true;
        case Qt::Key_Delete:
          RemoveLine();
          return true;
        case Qt::Key_F4:
          LookupInLine();
          return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
          if (lines_->Editable(detail_->currentIndex())) detail_->edit(detail_->currentIndex());
          return true;
        default:
          break;
      }
    } else if (event->type() == QEvent::FocusIn) {
      if (!detail_->currentIndex().isValid() && lines_->rowCount() > 0)
        detail_->setCurrentIndex(lines_->index(0, 0));
    }
    return QWidget::eventFilter(watched, event);
  }

  auto* w = qobject_cast<QWidget*>(watched);
  const QVariant idx = w ? w->property("lumEditor") : QVariant();
  if (!idx.isValid() || idx.toInt() < 0 || size_t(idx.toInt()) >= editors_.size())
    return QWidget::eventFilter(watched, event);
  const int i = idx.toInt();
  Editor& e = editors_[size_t(i)];
  switch (event->type()) {
    case QEvent::KeyPress: {
      auto* k = static_cast<QKeyEvent*>(event);
      const bool enter = (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) &&
                         !qobject_cast<QPlainTextEdit*>(w);
      if (k->key() == Qt::Key_F4 && k->modifiers() == Qt::NoModifier) {
        if (e.lookup) OpenLookup(e);
        return true;
      }
      if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab || enter) {
        if (!Leave(editors_[size_t(i)])) return true;  // refused: the cursor stays
        if (enter) {
          // Enter does what the field's AccionENTER says: TABSIG (the loaders' default) moves on.
          if (lum::EqualsNoCase(e.field->AccionENTER, "TABSIG")) focusNextChild();
          return true;
        }
      }
      break;
    }
    case QEvent::FocusIn:
      master_->ensureWidgetVisible(w);
      break;
    case QEvent::FocusOut: {
      // A click elsewhere leaves the field: it is read once the click is done. The keys are
      // read above, before the focus moves; a window of ours taking the focus is no leave.
      const auto reason = static_cast<QFocusEvent*>(event)->reason();
      if (!notifying_ && reason == Qt::MouseFocusReason && Editing()) {
        QTimer::singleShot(0, this, [this, i] {
          if (Editing() && size_t(i) < editors_.size()) Leave(editors_[size_t(i)]);
        });
      }
      break;
    }
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}
