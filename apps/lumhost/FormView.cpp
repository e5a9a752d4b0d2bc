#include "FormView.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <map>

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

QString Texto(const lum::Variant& v) {
  return v.IsNull() || v.IsEmpty() ? QString() : Q(v.ToText());
}

bool Marcado(const lum::Variant& v) {
  if (v.IsNull() || v.IsEmpty()) return false;
  try {
    return lum::ToBoolean(v);
  } catch (const lum::Failure&) {
    return false;
  }
}

// AlinType: 0 left, 1 right, 2 centre.
Qt::Alignment Alineacion(int16_t a) {
  if (a == 1) return Qt::AlignRight | Qt::AlignVCenter;
  if (a == 2) return Qt::AlignHCenter | Qt::AlignVCenter;
  return Qt::AlignLeft | Qt::AlignVCenter;
}

bool Oculto(const lum::cCampo& c) { return lum::EqualsNoCase(c.Estilo, "OCULTO"); }

}  // namespace

FormView::FormView(lum::cFormularioPtr form, QWidget* parent)
    : QWidget(parent), form_(std::move(form)) {
  setObjectName(Q(form_->CodForm));
  // Save also checks that nobody changed the record since it was read.
  form_->SeccionM()->ControlConcurrencia = true;
  Construir();
  Consultar();
  MostrarActual();
}

void FormView::Construir() {
  auto* raiz = new QVBoxLayout(this);
  auto* filas = new QVBoxLayout;
  raiz->addLayout(filas);

  // A field with a percent position shares its row (Fila) with the others of that row: the row is
  // a grid of 100 equal columns and each field spans its percent of them.
  std::map<int, QGridLayout*> porFila;
  for (const lum::cCampoPtr& c : *form_->SeccionM()->Campos()) {
    if (Oculto(*c)) continue;
    Editor e;
    e.campo = c;
    e.bloqueado = lum::EqualsNoCase(c->Estilo, "BLOQUEADO");
    QWidget* celda = NuevoEditor(c, e);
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
    editores_.push_back(e);
  }

  detalle_ = new QTableWidget(this);
  detalle_->setObjectName("Detalle");
  detalle_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  detalle_->verticalHeader()->hide();
  raiz->addWidget(detalle_, 1);
  if (form_->SeccionM()->TieneSub) {
    int col = 0;
    for (const lum::cCampoPtr& c : *form_->SeccionD()->Campos()) {
      if (Oculto(*c)) continue;
      detalle_->insertColumn(col);
      detalle_->setHorizontalHeaderItem(col, new QTableWidgetItem(Q(c->Titulo)));
      detalle_->setColumnWidth(col, Px(c->AnchoCampo > 0 ? c->AnchoCampo : kAnchoPred));
      ++col;
    }
  } else {
    detalle_->hide();
    raiz->addStretch();
  }

  auto* botones = new QHBoxLayout;
  raiz->addLayout(botones);
  const auto Boton = [&](const char* nombre, const char* texto, auto accion) {
    auto* b = new QPushButton(texto, this);
    b->setObjectName(nombre);
    connect(b, &QPushButton::clicked, this, accion);
    botones->addWidget(b);
    return b;
  };
  anterior_ = Boton("Anterior", "<", [this] { Mover(-1); });
  siguiente_ = Boton("Siguiente", ">", [this] { Mover(1); });
  posicion_ = new QLabel(this);
  botones->addWidget(posicion_);
  botones->addStretch();
  nuevo_ = Boton("Nuevo", "&Nuevo", [this] { Nuevo(); });
  editar_ = Boton("Editar", "&Editar", [this] { Editar(); });
  cancelar_ = Boton("Cancelar", "&Cancelar", [this] { Cancelar(); });
  guardar_ = Boton("Guardar", "&Guardar", [this] { Guardar(); });
  verSql_ = Boton("VerSQL", "Ver &SQL", [this] { VerSQL(); });
}

QWidget* FormView::NuevoEditor(const lum::cCampoPtr& c, Editor& e) {
  const bool posicionado = c->PorcentPosX >= 0 && c->PorcentAncho > 0;
  auto* celda = new QWidget(this);
  auto* h = new QHBoxLayout(celda);
  h->setContentsMargins(0, 0, 0, 0);
  auto* titulo = new QLabel(Q(c->Titulo), celda);
  if (c->AnchoTitulo > 0) titulo->setFixedWidth(Px(c->AnchoTitulo));
  titulo->setWordWrap(true);  // a title wider than its width in this font takes two lines
  h->addWidget(titulo);

  // Typing is the user's change of the field's value; filling the editors (pintando_) is not.
  const size_t i = editores_.size();
  if (c->TipoEnum == lum::cTipoD::Logico) {
    auto* b = new QCheckBox(celda);
    connect(b, &QCheckBox::toggled, this, [this, c](bool on) {
      if (!pintando_) c->ValorActual(lum::Variant(on));
    });
    e.widget = b;
  } else if (c->TipoEnum == lum::cTipoD::TextoML) {
    auto* t = new QPlainTextEdit(celda);
    if (c->Alto > 0) t->setFixedHeight(Px(c->Alto));
    connect(t, &QPlainTextEdit::textChanged, this, [this, c, t] {
      if (!pintando_) c->ValorActual(lum::Variant(t->toPlainText().toStdString()));
    });
    e.widget = t;
  } else {
    auto* l = new QLineEdit(celda);
    l->setAlignment(Alineacion(c->Alineacion));
    if (c->LargoMax > 0) l->setMaxLength(c->LargoMax);
    connect(l, &QLineEdit::textEdited, this,
            [c](const QString& s) { c->ValorActual(lum::Variant(s.toStdString())); });
    e.widget = l;
  }
  e.widget->setObjectName(Q(c->Nombre));
  if (!c->MensajeBE.empty()) e.widget->setToolTip(Q(c->MensajeBE));
  if (!posicionado) e.widget->setFixedWidth(Px(c->AnchoCampo > 0 ? c->AnchoCampo : kAnchoPred));
  titulo->setBuddy(e.widget);
  h->addWidget(e.widget, posicionado ? 1 : 0);

  // A look-up: F4 in the editor or its button opens the pick list on the field's statement.
  if (lum::EqualsNoCase(c->TipoOri, "SQL") && !c->SqlEL.empty()) {
    auto* buscar = new QToolButton(celda);
    buscar->setObjectName(Q(c->Nombre + "Buscar"));
    buscar->setText("...");
    buscar->setFocusPolicy(Qt::NoFocus);
    auto* f4 = new QAction(e.widget);
    f4->setShortcut(Qt::Key_F4);
    f4->setShortcutContext(Qt::WidgetShortcut);
    e.widget->addAction(f4);
    const auto abrir = [this, i] {
      if (editando_ && !editores_[i].bloqueado) Buscar(editores_[i]);
    };
    connect(buscar, &QToolButton::clicked, this, abrir);
    connect(f4, &QAction::triggered, this, abrir);
    h->addWidget(buscar);
    if (c->AnchoDesc > 0) {
      e.descripcion = new QLabel(celda);
      e.descripcion->setObjectName(Q(c->Nombre + "Desc"));
      e.descripcion->setFixedWidth(Px(c->AnchoDesc));
      e.descripcion->setFrameShape(QFrame::StyledPanel);
      h->addWidget(e.descripcion);
    }
  }
  if (!posicionado) h->addStretch();
  return celda;
}

void FormView::Buscar(Editor& e) {
  const lum::cCampoPtr& c = e.campo;
  lum::Variant valor;
  std::string descripcion, registro;
  int32_t filas = 0;
  lum::LumRutinas rutinas;
  if (!rutinas.Escoger(c->AnchoCols, Texto(c->ValorActual()).toStdString(), c->SqlColRet, valor,
                       c->SqlEL, descripcion, registro, filas))
    return;
  c->ValorActual(valor);
  if (e.descripcion) e.descripcion->setText(Q(descripcion));
  Pintar();
}

void FormView::Describir(Editor& e) {
  // The description is the second column of the look-up's row whose returned column holds the
  // field's value.
  e.descripcion->clear();
  const lum::cCampo& c = *e.campo;
  const QString valor = Texto(c.ValorActual());
  if (valor.isEmpty()) return;
  lum::RecordsetPtr rs;
  try {
    rs = lum::Session().EntornoDatos->Abrir(c.SqlEL, lum::adOpenStatic, lum::adLockReadOnly);
  } catch (const lum::Failure&) {
    return;  // a look-up that does not run has no description; the pick list says why
  }
  const int col = std::max(1, static_cast<int>(c.SqlColRet)) - 1;
  if (rs->Fields().Count() < 2 || col >= rs->Fields().Count()) return;
  for (; !rs->Eof(); rs->MoveNext()) {
    if (Texto(rs->Fields().Item(col).Value()) == valor) {
      e.descripcion->setText(Texto(rs->Fields().Item(1).Value()));
      return;
    }
  }
}

bool FormView::HayActual() const {
  return registros_ && registros_->RecordCount() > 0 && !registros_->Bof() && !registros_->Eof();
}

void FormView::Consultar() {
  const lum::cSeccion& m = *form_->SeccionM();
  std::string sql = "SELECT * FROM " + m.ObjetoSQL + form_->FiltroWhere;
  if (!m.LlaveUnica.empty()) sql += " ORDER BY " + m.LlaveUnica;
  registros_ = lum::Session().EntornoDatos->Abrir(sql, lum::adOpenStatic, lum::adLockReadOnly);
}

void FormView::MostrarActual() {
  lum::cSeccion& m = *form_->SeccionM();
  // Cancelling with a recordset reloads every table's fields from its current row.
  if (HayActual()) {
    m.CancelarTodo(registros_);
    if (!m.LlaveUnica.empty()) m.ValorLlaveUnica = registros_->Value(m.LlaveUnica);
  } else {
    m.CancelarTodo();
  }
  for (Editor& e : editores_)
    if (e.descripcion) Describir(e);
  editando_ = false;
  CargarDetalle();
  Pintar();
}

void FormView::CargarDetalle() {
  detalle_->setRowCount(0);
  const lum::cSeccion& m = *form_->SeccionM();
  if (!m.TieneSub || !HayActual()) return;
  const lum::Variant padre = registros_->Value(m.ClavePadre);
  if (padre.IsNull()) return;
  lum::cSeccion& d = *form_->SeccionD();
  std::string sql = "SELECT * FROM " + d.ObjetoSQL + " WHERE " + m.ClaveHija + " = " +
                    lum::SqlText(padre.ToText());
  if (!d.LlaveUnica.empty()) sql += " ORDER BY " + d.LlaveUnica;
  const lum::RecordsetPtr lineas =
      lum::Session().EntornoDatos->Abrir(sql, lum::adOpenStatic, lum::adLockReadOnly);
  for (int fila = 0; !lineas->Eof(); lineas->MoveNext(), ++fila) {
    detalle_->insertRow(fila);
    int col = 0;
    for (const lum::cCampoPtr& c : *d.Campos()) {
      if (Oculto(*c)) continue;
      const bool hay = lineas->Fields().Exists(c->Nombre);
      auto* celda = new QTableWidgetItem(hay ? Texto(lineas->Value(c->Nombre)) : QString());
      celda->setTextAlignment(Alineacion(c->Alineacion));
      detalle_->setItem(fila, col++, celda);
    }
  }
}

void FormView::Pintar() {
  pintando_ = true;
  for (const Editor& e : editores_) {
    const lum::Variant& v = e.campo->ValorActual();
    const bool escribible = editando_ && !e.bloqueado;
    if (auto* l = qobject_cast<QLineEdit*>(e.widget)) {
      l->setText(Texto(v));
      l->setReadOnly(!escribible);
    } else if (auto* t = qobject_cast<QPlainTextEdit*>(e.widget)) {
      t->setPlainText(Texto(v));
      t->setReadOnly(!escribible);
    } else if (auto* b = qobject_cast<QCheckBox*>(e.widget)) {
      b->setChecked(Marcado(v));
      b->setEnabled(escribible);
    }
    if (auto* buscar = findChild<QToolButton*>(Q(e.campo->Nombre + "Buscar")))
      buscar->setEnabled(escribible);
  }
  pintando_ = false;

  const lum::cSeccion& m = *form_->SeccionM();
  nuevo_->setEnabled(!editando_ && m.PermitirADD);
  editar_->setEnabled(!editando_ && m.PermitirEDIT && HayActual());
  cancelar_->setEnabled(editando_);
  guardar_->setEnabled(editando_);
  verSql_->setEnabled(editando_);
  const int n = registros_ ? registros_->RecordCount() : 0;
  anterior_->setEnabled(!editando_ && n > 1);
  siguiente_->setEnabled(!editando_ && n > 1);
  posicion_->setText(editando_    ? QString("Editando")
                     : HayActual() ? QString("Registro %1 de %2").arg(registros_->AbsolutePosition()).arg(n)
                                   : QString("Sin registros"));
}

void FormView::Nuevo() {
  if (editando_) return;
  lum::cSeccion& m = *form_->SeccionM();
  m.NuevoRegistro();
  // The defaults shown are part of the new record: they are saved as if typed.
  for (const lum::cCampoPtr& c : *m.Campos()) {
    const lum::Variant v = c->ValorActual();
    if (!v.IsNull() && !v.IsEmpty() && !(v.IsText() && v.Text().empty())) c->ValorActual(v);
  }
  editando_ = true;
  detalle_->setRowCount(0);
  Pintar();
  for (const Editor& e : editores_) {
    if (!e.bloqueado) {
      e.widget->setFocus();
      break;
    }
  }
}

void FormView::Editar() {
  if (editando_ || !HayActual()) return;
  form_->SeccionM()->EditarRegistro("", registros_);
  editando_ = true;
  Pintar();
}

void FormView::Cancelar() { MostrarActual(); }

bool FormView::Guardar() {
  if (!editando_) return false;
  lum::cSeccion& m = *form_->SeccionM();
  lum::Variant llave;
  try {
    const auto script = m.GenerarScript();
    if (script && script->Count() > 0)
      lum::Session().EntornoDatos->EjecutarTransaccion(*script, m.ControlConcurrencia);
    for (const lum::cCampoPtr& c : *m.Campos())
      if (!m.LlaveUnica.empty() && lum::EqualsNoCase(c->Nombre, m.LlaveUnica))
        llave = c->ValorActual();
    m.GuardarVirtual();
    Consultar();
  } catch (const lum::Failure& f) {
    Aviso(f.Description());
    return false;
  }
  // Back on the record just saved.
  if (!llave.IsEmpty() && !llave.IsNull()) {
    for (registros_->MoveFirst(); !registros_->Eof(); registros_->MoveNext())
      if (registros_->Value(m.LlaveUnica).ToText() == llave.ToText()) break;
    if (registros_->Eof() && registros_->RecordCount() > 0) registros_->MoveFirst();
  }
  MostrarActual();
  return true;
}

void FormView::VerSQL() {
  std::string texto;
  try {
    if (const auto script = form_->SeccionM()->GenerarScript())
      for (const std::string& s : *script) texto += s + ";\n";
  } catch (const lum::Failure& f) {
    Aviso(f.Description());
    return;
  }
  lum::LumRutinas().VerSQL(texto);
}

void FormView::Mover(int paso) {
  if (editando_ || !registros_ || registros_->RecordCount() == 0) return;
  if (paso < 0) {
    registros_->MovePrevious();
    if (registros_->Bof()) registros_->MoveFirst();
  } else {
    registros_->MoveNext();
    if (registros_->Eof()) registros_->MoveLast();
  }
  MostrarActual();
}

void FormView::Aviso(const std::string& texto) {
  lum::CurrentDialogs().MessageBox(texto, lum::MsgBoxButtons::OK, lum::MsgBoxIcon::Exclamation,
                                   "");
}
