#include "lumapp/routines/OrigenFilas.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <functional>

#include "lumapp/base/Convert.h"
#include "lumapp/base/Failure.h"
#include "lumapp/base/Text.h"
#include "lumapp/contracts/CriteriaLiterals.h"
#include "lumapp/routines/Dialogs.h"
#include "lumapp/routines/Trap.h"
#include "routines/window_debug.h"

namespace lum {

namespace {


const char* const kThreeWayTitle = "Error inesperado";
const char* const kThreeWayPrefix = "Ocurrió el error No. ";
const char* const kKeyNoticePrefix = "Ocurrio el error: ";

// Type 10 is searched as text too.
bool IsTextType(int type) { return type == adVarChar || type == adVarWChar || type == 10; }

// Search texts that stand only for "everything": they start no search.
bool OnlyWildcards(std::string_view t, size_t maxStars) {
  if (t.empty()) return false;
  char c = t.front();
  if (c != '*' && c != '%') return false;
  if (t.size() > (c == '*' ? maxStars : 4)) return false;
  return std::all_of(t.begin(), t.end(), [c](char x) { return x == c; });
}

// The text, as a literal of a column of `type`, for an equality test.
std::string LiteralOfType(int type, const std::string& text) {
  if (IsNumericType(type)) return CriteriaNumber(ToDouble(Variant(text)));
  switch (type) {
    case adBoolean:
      return ToBoolean(Variant(text)) ? "True" : "False";
    case adDate:
    case adDBDate:
    case adDBTime:
    case adDBTimeStamp:
      return CriteriaDate(ToDate(Variant(text)));
    default:
      return CriteriaText(text);
  }
}

// Drops the last character (not the last byte) of a UTF-8 text.
void DropLastCharacter(std::string& s) {
  while (!s.empty()) {
    unsigned char c = static_cast<unsigned char>(s.back());
    s.pop_back();
    if ((c & 0xC0) != 0x80) break;
  }
}

}  // namespace

struct OrigenFilas::Impl {
  std::string caption_ = "Buscar código";
  std::string status_ = "Buscando............";
  Variant saved_;  // the row to go back to when a search finds nothing
  bool closing_ = false;
  bool loaded_ = false;
  bool visible_ = false;
  int32_t gridColumn_ = 0;
  std::vector<GridColumn> columns_;
  int32_t rowsShown_ = 0;
  int32_t gridWidth_ = 6255;
  int32_t gridHeight_ = 3615;
  int32_t windowWidth_ = kDesignWidth;
  int32_t windowHeight_ = kDesignHeight;
  int32_t windowTop_ = 0;
  int32_t statusLabelWidth_ = 6255;

  // The clone Cell() walks, and what it was made for.
  RecordsetPtr view_;
  const Recordset* viewOf_ = nullptr;
  std::string viewFilter_;
  int32_t viewRow_ = 0;

  // A copy for another window: everything but the clone, whose position only this one tracks.
  Impl CopyForAnotherWindow() const {
    Impl copy(*this);
    copy.view_.reset();
    copy.viewOf_ = nullptr;
    copy.viewFilter_.clear();
    copy.viewRow_ = 0;
    return copy;
  }
};

OrigenFilas::OrigenFilas() : impl_(std::make_unique<Impl>()) {}
OrigenFilas::OrigenFilas(const OrigenFilas& o)
    : datOrigen(o.datOrigen),
      AncColS(o.AncColS),
      ParteIni(o.ParteIni),
      ColBus(o.ColBus),
      ColDep(o.ColDep),
      NumCol(o.NumCol),
      ValorDev(o.ValorDev),
      DevolvioDato(o.DevolvioDato),
      RegOF(o.RegOF),
      HayQueCerrar(o.HayQueCerrar),
      Descargado(o.Descargado),
      impl_(std::make_unique<Impl>(o.impl_->CopyForAnotherWindow())) {}
// The moved-from window keeps an Impl of its own (its moved-from state), so it stays usable; the
// only thing that can fail here is the allocation.
OrigenFilas::OrigenFilas(OrigenFilas&& o) noexcept
    : datOrigen(std::move(o.datOrigen)),
      AncColS(std::move(o.AncColS)),
      ParteIni(std::move(o.ParteIni)),
      ColBus(o.ColBus),
      ColDep(o.ColDep),
      NumCol(o.NumCol),
      ValorDev(std::move(o.ValorDev)),
      DevolvioDato(o.DevolvioDato),
      RegOF(std::move(o.RegOF)),
      HayQueCerrar(o.HayQueCerrar),
      Descargado(o.Descargado),
      impl_(std::make_unique<Impl>(std::move(*o.impl_))) {}
OrigenFilas& OrigenFilas::operator=(const OrigenFilas& o) {
  if (this == &o) return *this;
  Impl copy = o.impl_->CopyForAnotherWindow();
  datOrigen = o.datOrigen;
  AncColS = o.AncColS;
  ParteIni = o.ParteIni;
  ColBus = o.ColBus;
  ColDep = o.ColDep;
  NumCol = o.NumCol;
  ValorDev = o.ValorDev;
  DevolvioDato = o.DevolvioDato;
  RegOF = o.RegOF;
  HayQueCerrar = o.HayQueCerrar;
  Descargado = o.Descargado;
  *impl_ = std::move(copy);
  return *this;
}
OrigenFilas& OrigenFilas::operator=(OrigenFilas&& o) noexcept {
  if (this == &o) return *this;
  datOrigen = std::move(o.datOrigen);
  AncColS = std::move(o.AncColS);
  ParteIni = std::move(o.ParteIni);
  ColBus = o.ColBus;
  ColDep = o.ColDep;
  NumCol = o.NumCol;
  ValorDev = std::move(o.ValorDev);
  DevolvioDato = o.DevolvioDato;
  RegOF = std::move(o.RegOF);
  HayQueCerrar = o.HayQueCerrar;
  Descargado = o.Descargado;
  *impl_ = std::move(*o.impl_);
  return *this;
}
OrigenFilas::~OrigenFilas() = default;

bool OrigenFilas::Loaded() const { return impl_->loaded_ && !Descargado; }
bool OrigenFilas::Visible() const { return impl_->visible_ && !Descargado; }
bool OrigenFilas::Closing() const { return impl_->closing_; }
const std::string& OrigenFilas::Caption() const { return impl_->caption_; }
const std::string& OrigenFilas::Status() const { return impl_->status_; }
int32_t OrigenFilas::CurrentColumn() const { return impl_->gridColumn_; }
const std::vector<OrigenFilas::GridColumn>& OrigenFilas::Columns() const { return impl_->columns_; }
int32_t OrigenFilas::RowsShown() const { return impl_->rowsShown_; }
int32_t OrigenFilas::GridWidth() const { return impl_->gridWidth_; }
int32_t OrigenFilas::GridHeight() const { return impl_->gridHeight_; }
int32_t OrigenFilas::WindowWidth() const { return impl_->windowWidth_; }
int32_t OrigenFilas::WindowHeight() const { return impl_->windowHeight_; }
int32_t OrigenFilas::WindowTop() const { return impl_->windowTop_; }
int32_t OrigenFilas::StatusLabelWidth() const { return impl_->statusLabelWidth_; }

bool OrigenFilas::Traps() const { return detail::WindowsTrap(); }

// --- display

void OrigenFilas::Load() {
  if (impl_->loaded_) return;
  impl_->loaded_ = true;
  SetUp();
  if (!Descargado) impl_->visible_ = true;
}

void OrigenFilas::SetUp() {
  Trap trap = Trap::Silent(Traps());
  auto step = [&](const std::function<void()>& f) {
    if (!trap.Step(f)) HayQueCerrar = true;
  };
  step([&] { ColBus = ColBus >= 1 ? static_cast<int16_t>(ColBus - 1) : int16_t{0}; });
  step([&] {
    if (ColDep == 0) ColDep = 1;
  });
  step([&] {
    DevolvioDato = false;
    HayQueCerrar = false;
    Descargado = false;
  });
  step([&] {
    // Binding the grid: it needs an open recordset and takes its columns.
    if (!datOrigen) Raise(91);
    if (datOrigen->State() != adStateOpen) Raise(err::ObjectClosed);
    impl_->columns_.assign(static_cast<size_t>(datOrigen->Fields().Count()), GridColumn{});
    impl_->gridColumn_ = 0;
  });
  if (HayQueCerrar) return;
  step([&] {
    if (datOrigen->RecordCount() > 0) {
      datOrigen->MoveLast();
      datOrigen->MoveFirst();
    }
  });
  step([&] { InitialSearch(); });
  step([&] { Layout(); });
}

void OrigenFilas::InitialSearch() {
  if (datOrigen->RecordCount() == 0 || ParteIni.empty() || OnlyWildcards(ParteIni, 4)) return;
  datOrigen->MoveFirst();
  Field& f = datOrigen->Fields().Item(static_cast<int32_t>(ColBus));
  std::string criterion = CriteriaColumn(f.Name());
  if (f.Type() == adVarChar || f.Type() == adVarWChar) {
    criterion += " LIKE " + CriteriaText(ParteIni + "%");
  } else {
    criterion += " = " + LiteralOfType(f.Type(), ParteIni);
  }
  datOrigen->Find(criterion, 0, adSearchForward);
  if (!datOrigen->Eof()) {
    impl_->caption_ = "Buscando: <<  " + Upper(ParteIni) + " >>- Buscando por: " + f.Name();
  } else {
    datOrigen->MoveFirst();
    ShowNotFound();
  }
}

void OrigenFilas::Layout() {
  Trap trap = Trap::ThreeWay(Traps(), kThreeWayTitle, kThreeWayPrefix);
  const int32_t columnCount = ColumnCount();
  trap.Step([&] {
    int32_t count = datOrigen->RecordCount();
    impl_->rowsShown_ = count > 15 ? kMaxRowsShown : count;
    impl_->gridHeight_ = 250 * impl_->rowsShown_ + 200;
    impl_->windowHeight_ = impl_->gridHeight_ + kStatusBoxHeight + 500;
  });
  trap.Step([&] { impl_->gridColumn_ = ColBus; });

  int32_t widths[kMaxWidths] = {};
  int read = 0;
  trap.Step([&] {
    // Only digits and ";" count; a ";" closes the width being read.
    int64_t w = 0;
    for (char c : AncColS) {
      if (read >= kMaxWidths) break;
      if (c >= '0' && c <= '9') {
        w = w * 10 + (c - '0');
        if (w > INT32_MAX) Raise(err::Overflow);
        widths[read] = static_cast<int32_t>(w);
      } else if (c == ';') {
        if (read < columnCount) {
          GridColumn& col = impl_->columns_[static_cast<size_t>(read)];
          if (widths[read] > 0) {
            col.Width = widths[read];
            col.Visible = true;
            if (read >= 2) col.RightAligned = true;
          } else {
            col.Width = 0;
            col.Visible = false;
          }
        }
        ++read;
        w = 0;
      }
    }
    // The last width is given to its column even when it is 0.
    if (read < kMaxWidths) {
      if (read < columnCount) {
        GridColumn& col = impl_->columns_[static_cast<size_t>(read)];
        col.Width = widths[read];
        if (read >= 2) col.RightAligned = true;
      }
      ++read;
    }
  });
  trap.Step([&] {
    NumCol = static_cast<uint8_t>(read);
    for (int32_t i = read; i < kMaxWidths && i < columnCount; ++i) {
      impl_->columns_[static_cast<size_t>(i)].Width = 0;
      impl_->columns_[static_cast<size_t>(i)].Visible = false;
    }
  });
  trap.Step([&] {
    for (int32_t i = 0; i < columnCount; ++i) {
      int type = datOrigen->Fields().Item(i).Type();
      if (type == adDouble || type == adDate)
        impl_->columns_[static_cast<size_t>(i)].NumberFormat = "Standard";
    }
  });
  trap.Step([&] {
    int64_t sum = 0;
    for (int32_t w : widths) sum += w;
    impl_->windowTop_ = 2000;
    impl_->windowWidth_ = RoundToInt32(static_cast<double>(sum + 750));
    impl_->gridWidth_ = impl_->windowWidth_ - 100;
  });
  // The status box is aligned to the bottom, so it takes the window's width.
  StatusResize(impl_->windowWidth_);
}

void OrigenFilas::Activate() {
  Trap trap = Trap::ThreeWay(Traps(), kThreeWayTitle, kThreeWayPrefix);
  trap.Step([&] {
    if (HayQueCerrar) Unload();
  });
}

void OrigenFilas::Unload() {
  Trap trap = Trap::ThreeWay(Traps(), kThreeWayTitle, kThreeWayPrefix);
  trap.Step([&] {
    Descargado = true;
    impl_->visible_ = false;
  });
}

void OrigenFilas::Hide() { impl_->visible_ = false; }

void OrigenFilas::StatusResize(int32_t boxWidth) {
  Trap trap = Trap::ThreeWay(Traps(), kThreeWayTitle, kThreeWayPrefix);
  trap.Step([&] { impl_->statusLabelWidth_ = boxWidth - 25; });
}

// --- input

void OrigenFilas::KeyDown(int keyCode) {
  Variant rowBefore = Position();
  int32_t columnBefore = impl_->gridColumn_;
  WindowKeys(keyCode);
  if (!Visible()) return;
  GridKeyDown(keyCode);
  AfterGridEvent(rowBefore, columnBefore);
}

void OrigenFilas::KeyPress(char32_t ch) {
  if (!Visible()) return;
  Variant rowBefore = Position();
  int32_t columnBefore = impl_->gridColumn_;
  GridKeyPress(ch);
  AfterGridEvent(rowBefore, columnBefore);
}

void OrigenFilas::Type(std::string_view text) {
  // A byte that does not begin a well-formed sequence (truncated, overlong, a surrogate, beyond
  // U+10FFFF) types U+FFFD, as the library's decoder reads it.
  size_t i = 0;
  while (i < text.size()) {
    const int32_t cp = DecodeUtf8(text, i);
    KeyPress(cp < 0 ? U'\uFFFD' : static_cast<char32_t>(cp));
  }
}

void OrigenFilas::ClickCell(int32_t row, int32_t column) {
  if (!Visible()) return;
  Variant rowBefore = Position();
  int32_t columnBefore = impl_->gridColumn_;
  Trap trap = Trap::NoticeOf(Traps(), kKeyNoticePrefix);
  trap.Step([&] {
    if (column < 0 || column >= ColumnCount()) Raise(err::SubscriptOutOfRange);
    MoveToRow(row);
    impl_->gridColumn_ = column;
  });
  AfterGridEvent(rowBefore, columnBefore);
}

void OrigenFilas::ClickRow(int32_t row) { ClickCell(row, impl_->gridColumn_); }

void OrigenFilas::WindowKeys(int keyCode) {
  if (impl_->closing_) return;
  Trap trap = Trap::NoticeOf(Traps(), kKeyNoticePrefix);
  trap.Skip(err::GridNoSuchKey);
  switch (keyCode) {
    case Keys::Return:
      Accept();
      break;
    case Keys::Escape:
      trap.Step([&] { Cancel(); });
      break;
    case Keys::F4:
      trap.Step([&] { StepMatch(adSearchForward); });
      break;
    case Keys::F5:
      trap.Step([&] { StepMatch(adSearchBackward); });
      break;
    case Keys::F7:
      trap.Step([&] { FilterByText(); });
      break;
    default:
      break;
  }
}

void OrigenFilas::Accept() {
  // Without a current row there is nothing to choose: the key is ignored.
  if (!AtRow()) return;
  Trap trap = Trap::Silent(true);
  trap.Step([&] { DevolvioDato = true; });
  trap.Step([&] {
    int32_t column = static_cast<int32_t>(ColDep) - 1;
    if (column < 0 || column >= ColumnCount()) Raise(err::SubscriptOutOfRange);
    impl_->gridColumn_ = column;
    ValorDev = datOrigen->Fields().Item(column).Value().ToText();
  });
  trap.Step([&] { HayQueCerrar = true; });
  if (!impl_->closing_) {
    trap.Step([&] {
      std::string row;
      for (int32_t i = 0; i < ColumnCount(); ++i) {
        if (i > 0) row += '|';
        Field& f = datOrigen->Fields().Item(i);
        row += f.Name();
        row += '=';
        row += f.Value().ToText();
      }
      RegOF = row;
    });
    impl_->closing_ = true;
    Hide();
  }
}

void OrigenFilas::Cancel() {
  DevolvioDato = false;
  ValorDev.clear();
  if (!impl_->closing_) {
    impl_->closing_ = true;
    Hide();
  }
}

void OrigenFilas::StepMatch(int direction) {
  if (direction == adSearchForward) {
    if (ParteIni.empty() || ParteIni == "%" || ParteIni == "%%") return;
  } else if (Trim(ParteIni).empty()) {
    return;
  }
  std::string criterion = Criterion(ParteIni);
  if (criterion.empty()) return;
  impl_->saved_ = datOrigen->Bookmark();
  datOrigen->Find(criterion, 1, direction);
  if (AtRow()) {
    ShowSearching();
    ShowFound();
  } else {
    datOrigen->Bookmark(impl_->saved_);
    ShowNotFound();
  }
}

void OrigenFilas::FilterByText() {
  if (ParteIni.empty()) return;
  std::string criterion = Criterion(ParteIni);
  if (criterion.empty()) return;
  const std::string& inForce = datOrigen->Filter();
  datOrigen->Filter(inForce.empty() ? criterion : inForce + " AND " + criterion);
  if (datOrigen->RecordCount() > 0) datOrigen->MoveFirst();
  ParteIni.clear();
}

void OrigenFilas::GridKeyDown(int keyCode) {
  Trap trap = Trap::NoticeOf(Traps(), kKeyNoticePrefix);
  trap.Skip(err::GridNoSuchKey);
  bool moveUp = false, moveDown = false;
  trap.Step([&] {
    switch (keyCode) {
      case Keys::Tab:
      case Keys::Delete:
        ParteIni.clear();
        ShowSearching();
        break;
      case Keys::Left:
        if (ColBus > 0) --ColBus;
        impl_->gridColumn_ = ColBus;
        ParteIni.clear();
        ShowSearching();
        break;
      case Keys::Right:
        // Never past the last column the recordset has, whatever the width text listed.
        if (ColBus < static_cast<int32_t>(NumCol) - 1 && ColBus < ColumnCount() - 1) ++ColBus;
        impl_->gridColumn_ = ColBus;
        ParteIni.clear();
        ShowSearching();
        break;
      case Keys::Up:
        moveUp = true;
        ParteIni.clear();
        ShowSearching();
        break;
      case Keys::Down:
        moveDown = true;
        ParteIni.clear();
        ShowSearching();
        break;
      default:
        break;
    }
  });
  // The grid's own move to the row above or below; it never leaves the rows.
  if ((moveUp || moveDown) && AtRow()) {
    if (moveUp) {
      datOrigen->MovePrevious();
      if (datOrigen->Bof()) datOrigen->MoveFirst();
    } else {
      datOrigen->MoveNext();
      if (datOrigen->Eof()) datOrigen->MoveLast();
    }
  }
}

void OrigenFilas::GridKeyPress(char32_t ch) {
  if (ch == U'\b') {
    DropLastCharacter(ParteIni);
  } else if (ch < 0x20 || ch == 0x7F) {
    return;  // other control characters type nothing
  } else {
    ParteIni += Utf8(ch);
  }
  SearchAfterKey();
}

void OrigenFilas::SearchAfterKey() {
  Trap trap = Trap::ThreeWay(Traps(), kThreeWayTitle, kThreeWayPrefix);
  if (ParteIni.empty()) {
    trap.Step([&] { ShowSearching(); });
    return;
  }
  if (OnlyWildcards(ParteIni, 5)) return;
  std::string criterion;
  if (!trap.Step([&] { criterion = Criterion(ParteIni); }) || criterion.empty()) return;
  if (!trap.Step([&] {
        if (datOrigen->RecordCount() == 0) {
          ShowNotFound();
          Raise(err::BofOrEof);
        }
      })) {
    return;
  }
  trap.Step([&] {
    if (datOrigen->Eof()) datOrigen->MoveFirst();
  });
  trap.Step([&] { impl_->saved_ = datOrigen->Bookmark(); });
  bool found = false;
  trap.Step([&] {
    datOrigen->MoveFirst();
    datOrigen->Find(criterion, 0, adSearchForward);
    found = AtRow();
  });
  if (trap.Left()) return;
  if (found) {
    trap.Step([&] {
      ShowSearching();
      ShowFound();
    });
  } else {
    trap.Step([&] {
      datOrigen->Bookmark(impl_->saved_);
      ShowNotFound();
    });
  }
}

void OrigenFilas::RowColChange() {
  if (HayQueCerrar) return;
  Trap trap = Trap::NoticeOf(Traps(), "Error inesperado ", "RowColChange", MsgBoxIcon::Exclamation);
  trap.Step([&] {
    if (!AtRow()) {
      ShowNotFound();
      return;
    }
    ColBus = static_cast<int16_t>(impl_->gridColumn_);
    if (ColumnCount() >= 2) {
      Variant v = datOrigen->Fields().Item(1).Value();
      if (!v.IsNull()) impl_->status_ = v.ToText();
    }
    ShowSearching();
  });
}

// The grid reports a change of its current cell after the event that caused it.
void OrigenFilas::AfterGridEvent(const Variant& rowBefore, int32_t columnBefore) {
  if (!Visible()) return;
  if (!(Position() == rowBefore) || impl_->gridColumn_ != columnBefore) RowColChange();
}

// --- status texts

void OrigenFilas::ShowSearching() {
  impl_->caption_ = "Buscando: << " + Upper(ParteIni) +
             " >> - Buscando por: " + datOrigen->Fields().Item(static_cast<int32_t>(ColBus)).Name();
}

void OrigenFilas::ShowNotFound() {
  impl_->status_ =
      "No se encontro: " + Upper(ParteIni) + "\r" + " << F4 = SIGUIENTE >>   << F5 = ANTERIOR >>";
}

void OrigenFilas::ShowFound() {
  int32_t column = ColumnCount() >= 2 ? 1 : 0;
  impl_->status_ = datOrigen->Fields().Item(column).Value().ToText();
}

std::string OrigenFilas::Criterion(std::string_view text) const {
  Field& f = datOrigen->Fields().Item(static_cast<int32_t>(ColBus));
  int type = f.Type();
  if (type == adInteger) {
    return CriteriaColumn(f.Name()) + " = " + std::to_string(ToInt32(Variant(std::string(text))));
  }
  if (IsTextType(type)) {
    return CriteriaColumn(f.Name()) + " LIKE " + CriteriaText("%" + std::string(text) + "%");
  }
  return {};
}

// --- state

bool OrigenFilas::AtRow() const {
  return datOrigen && datOrigen->State() == adStateOpen && !datOrigen->Bof() && !datOrigen->Eof();
}

Variant OrigenFilas::Position() const { return AtRow() ? datOrigen->Bookmark() : Variant(); }

int32_t OrigenFilas::RowCount() const {
  if (!datOrigen || datOrigen->State() != adStateOpen) return 0;
  return datOrigen->RecordCount();
}

int32_t OrigenFilas::CurrentRow() const {
  if (!AtRow()) return -1;
  return datOrigen->AbsolutePosition() - 1;
}

int32_t OrigenFilas::ColumnCount() const {
  if (!datOrigen || datOrigen->State() != adStateOpen) return 0;
  return datOrigen->Fields().Count();
}

std::string OrigenFilas::ColumnName(int32_t column) const {
  return datOrigen->Fields().Item(column).Name();
}

void OrigenFilas::MoveToRow(int32_t row) {
  Cell(row, 0);  // positions the clone on that row
  datOrigen->Bookmark(impl_->view_->Bookmark());
}

Variant OrigenFilas::Cell(int32_t row, int32_t column) const {
  if (!datOrigen) Raise(91);
  if (!impl_->view_ || impl_->viewOf_ != datOrigen.get() || impl_->viewFilter_ != datOrigen->Filter()) {
    impl_->view_ = datOrigen->CloneFiltered();
    impl_->viewFilter_ = datOrigen->Filter();
    impl_->viewOf_ = datOrigen.get();
    impl_->viewRow_ = 0;
  }
  const int32_t n = impl_->view_->RecordCount();
  if (row < 0 || row >= n) Raise(err::SubscriptOutOfRange);
  // Walk from wherever is nearest: the row the clone is on, the first or the last row.
  if (impl_->view_->Bof() || impl_->view_->Eof() || row < impl_->viewRow_ - row) {
    impl_->view_->MoveFirst();
    impl_->viewRow_ = 0;
  }
  if ((n - 1 - row) < std::abs(row - impl_->viewRow_)) {
    impl_->view_->MoveLast();
    impl_->viewRow_ = n - 1;
  }
  while (impl_->viewRow_ < row) {
    impl_->view_->MoveNext();
    ++impl_->viewRow_;
  }
  while (impl_->viewRow_ > row) {
    impl_->view_->MovePrevious();
    --impl_->viewRow_;
  }
  return impl_->view_->Fields().Item(column).Value();
}

}  // namespace lum
