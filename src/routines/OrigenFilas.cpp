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

// Decodes the next code point of a UTF-8 text; a broken sequence gives U+FFFD for one byte.
char32_t NextCodePoint(std::string_view s, size_t& i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  int extra = c < 0x80             ? 0
              : (c & 0xE0) == 0xC0 ? 1
              : (c & 0xF0) == 0xE0 ? 2
              : (c & 0xF8) == 0xF0 ? 3
                                   : -1;
  if (extra < 0 || i + static_cast<size_t>(extra) >= s.size()) {
    ++i;
    return U'\uFFFD';
  }
  char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    unsigned char d = static_cast<unsigned char>(s[i + k]);
    if ((d & 0xC0) != 0x80) {
      ++i;
      return U'\uFFFD';
    }
    cp = (cp << 6) | (d & 0x3F);
  }
  i += extra + 1;
  return cp;
}

}  // namespace

OrigenFilas::OrigenFilas() = default;

bool OrigenFilas::Traps() const { return detail::WindowsTrap(); }

// --- display

void OrigenFilas::Load() {
  if (loaded_) return;
  loaded_ = true;
  SetUp();
  if (!Descargado) visible_ = true;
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
    columns_.assign(static_cast<size_t>(datOrigen->Fields().Count()), GridColumn{});
    gridColumn_ = 0;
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
    caption_ = "Buscando: <<  " + Upper(ParteIni) + " >>- Buscando por: " + f.Name();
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
    rowsShown_ = count > 15 ? kMaxRowsShown : count;
    gridHeight_ = 250 * rowsShown_ + 200;
    windowHeight_ = gridHeight_ + kStatusBoxHeight + 500;
  });
  trap.Step([&] { gridColumn_ = ColBus; });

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
          GridColumn& col = columns_[static_cast<size_t>(read)];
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
        GridColumn& col = columns_[static_cast<size_t>(read)];
        col.Width = widths[read];
        if (read >= 2) col.RightAligned = true;
      }
      ++read;
    }
  });
  trap.Step([&] {
    NumCol = static_cast<uint8_t>(read);
    for (int32_t i = read; i < kMaxWidths && i < columnCount; ++i) {
      columns_[static_cast<size_t>(i)].Width = 0;
      columns_[static_cast<size_t>(i)].Visible = false;
    }
  });
  trap.Step([&] {
    for (int32_t i = 0; i < columnCount; ++i) {
      int type = datOrigen->Fields().Item(i).Type();
      if (type == adDouble || type == adDate)
        columns_[static_cast<size_t>(i)].NumberFormat = "Standard";
    }
  });
  trap.Step([&] {
    int64_t sum = 0;
    for (int32_t w : widths) sum += w;
    windowTop_ = 2000;
    windowWidth_ = RoundToInt32(static_cast<double>(sum + 750));
    gridWidth_ = windowWidth_ - 100;
  });
  // The status box is aligned to the bottom, so it takes the window's width.
  StatusResize(windowWidth_);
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
    visible_ = false;
  });
}

void OrigenFilas::Hide() { visible_ = false; }

void OrigenFilas::StatusResize(int32_t boxWidth) {
  Trap trap = Trap::ThreeWay(Traps(), kThreeWayTitle, kThreeWayPrefix);
  trap.Step([&] { statusLabelWidth_ = boxWidth - 25; });
}

// --- input

void OrigenFilas::KeyDown(int keyCode) {
  Variant rowBefore = Position();
  int32_t columnBefore = gridColumn_;
  WindowKeys(keyCode);
  if (!Visible()) return;
  GridKeyDown(keyCode);
  AfterGridEvent(rowBefore, columnBefore);
}

void OrigenFilas::KeyPress(char32_t ch) {
  if (!Visible()) return;
  Variant rowBefore = Position();
  int32_t columnBefore = gridColumn_;
  GridKeyPress(ch);
  AfterGridEvent(rowBefore, columnBefore);
}

void OrigenFilas::Type(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) KeyPress(NextCodePoint(text, i));
}

void OrigenFilas::ClickCell(int32_t row, int32_t column) {
  if (!Visible()) return;
  Variant rowBefore = Position();
  int32_t columnBefore = gridColumn_;
  Trap trap = Trap::NoticeOf(Traps(), kKeyNoticePrefix);
  trap.Step([&] {
    if (column < 0 || column >= ColumnCount()) Raise(err::SubscriptOutOfRange);
    MoveToRow(row);
    gridColumn_ = column;
  });
  AfterGridEvent(rowBefore, columnBefore);
}

void OrigenFilas::ClickRow(int32_t row) { ClickCell(row, gridColumn_); }

void OrigenFilas::WindowKeys(int keyCode) {
  if (closing_) return;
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
    gridColumn_ = column;
    ValorDev = datOrigen->Fields().Item(column).Value().ToText();
  });
  trap.Step([&] { HayQueCerrar = true; });
  if (!closing_) {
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
    closing_ = true;
    Hide();
  }
}

void OrigenFilas::Cancel() {
  DevolvioDato = false;
  ValorDev.clear();
  if (!closing_) {
    closing_ = true;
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
  saved_ = datOrigen->Bookmark();
  datOrigen->Find(criterion, 1, direction);
  if (AtRow()) {
    ShowSearching();
    ShowFound();
  } else {
    datOrigen->Bookmark(saved_);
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
        gridColumn_ = ColBus;
        ParteIni.clear();
        ShowSearching();
        break;
      case Keys::Right:
        // Never past the last column the recordset has, whatever the width text listed.
        if (ColBus < static_cast<int32_t>(NumCol) - 1 && ColBus < ColumnCount() - 1) ++ColBus;
        gridColumn_ = ColBus;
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
  trap.Step([&] { saved_ = datOrigen->Bookmark(); });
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
      datOrigen->Bookmark(saved_);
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
    ColBus = static_cast<int16_t>(gridColumn_);
    if (ColumnCount() >= 2) {
      Variant v = datOrigen->Fields().Item(1).Value();
      if (!v.IsNull()) status_ = v.ToText();
    }
    ShowSearching();
  });
}

// The grid reports a change of its current cell after the event that caused it.
void OrigenFilas::AfterGridEvent(const Variant& rowBefore, int32_t columnBefore) {
  if (!Visible()) return;
  if (!(Position() == rowBefore) || gridColumn_ != columnBefore) RowColChange();
}

// --- status texts

void OrigenFilas::ShowSearching() {
  caption_ = "Buscando: << " + Upper(ParteIni) +
             " >> - Buscando por: " + datOrigen->Fields().Item(static_cast<int32_t>(ColBus)).Name();
}

void OrigenFilas::ShowNotFound() {
  status_ =
      "No se encontro: " + Upper(ParteIni) + "\r" + " << F4 = SIGUIENTE >>   << F5 = ANTERIOR >>";
}

void OrigenFilas::ShowFound() {
  int32_t column = ColumnCount() >= 2 ? 1 : 0;
  status_ = datOrigen->Fields().Item(column).Value().ToText();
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
  datOrigen->Bookmark(view_->Bookmark());
}

Variant OrigenFilas::Cell(int32_t row, int32_t column) const {
  if (!datOrigen) Raise(91);
  if (!view_ || viewOf_ != datOrigen.get() || viewFilter_ != datOrigen->Filter()) {
    view_ = datOrigen->CloneFiltered();
    viewFilter_ = datOrigen->Filter();
    viewOf_ = datOrigen.get();
    viewRow_ = 0;
  }
  const int32_t n = view_->RecordCount();
  if (row < 0 || row >= n) Raise(err::SubscriptOutOfRange);
  // Walk from wherever is nearest: the row the clone is on, the first or the last row.
  if (view_->Bof() || view_->Eof() || row < viewRow_ - row) {
    view_->MoveFirst();
    viewRow_ = 0;
  }
  if ((n - 1 - row) < std::abs(row - viewRow_)) {
    view_->MoveLast();
    viewRow_ = n - 1;
  }
  while (viewRow_ < row) {
    view_->MoveNext();
    ++viewRow_;
  }
  while (viewRow_ > row) {
    view_->MovePrevious();
    --viewRow_;
  }
  return view_->Fields().Item(column).Value();
}

}  // namespace lum
