#pragma once
// OrigenFilas: the pick-list window model. It holds the rows offered (datOrigen), the search text
// typed so far, the grid layout (column widths in twips, hidden and right-aligned columns) and the
// caption and status texts, and it handles the keys and clicks a user gives the window. It draws
// nothing: a Qt window (or a test) forwards keys and clicks to it and reads its state back.
//
// Modal display, as a Dialogs implementation runs it:
//   window.Load();                       // set-up and grid layout (once)
//   if (!window.Descargado) {
//     show it; window.Activate();        // each time it becomes the active window
//     run until !window.Visible();       // Enter / Escape hide it, a failed set-up unloads it
//   }
// Closing the window any other way is window.Unload().
//
// Input: KeyDown(code) for every key (the window sees it first, then the grid); KeyPress(ch) for
// the characters a key types, Backspace (8) included. Rows are 0-based among the visible rows.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "lumapp/base/Variant.h"
#include "lumapp/contracts/Recordset.h"

namespace lum {

class LUM_API OrigenFilas {
 public:
  // Key codes the window reacts to (the platform's virtual-key numbers).
  struct Keys {
    static constexpr int Back = 8;
    static constexpr int Tab = 9;
    static constexpr int Return = 13;
    static constexpr int Escape = 27;
    static constexpr int Left = 37;
    static constexpr int Up = 38;
    static constexpr int Right = 39;
    static constexpr int Down = 40;
    static constexpr int Delete = 46;
    static constexpr int F4 = 115;
    static constexpr int F5 = 116;
    static constexpr int F7 = 118;
  };

  // Fixed sizes of the window, in twips, and the status label's font.
  static constexpr int32_t kDesignWidth = 6300;
  static constexpr int32_t kDesignHeight = 5505;
  static constexpr int32_t kStatusBoxHeight = 1575;
  static constexpr int32_t kStatusLabelHeight = 1485;
  static constexpr int32_t kDefaultColumnWidth = 1500;  // columns the width text does not reach
  static constexpr int kMaxRowsShown = 16;
  static constexpr int kMaxWidths = 11;  // columns 0 to 10
  static constexpr const char* kStatusFont = "Times New Roman";
  static constexpr double kStatusFontSize = 20.25;

  // One grid column as the layout leaves it.
  struct GridColumn {
    int32_t Width = kDefaultColumnWidth;  // twips
    bool Visible = true;
    bool RightAligned = false;
    std::string NumberFormat;  // "" or "Standard"
  };

  // --- public members of the window
  RecordsetPtr datOrigen;
  std::string AncColS;
  std::string ParteIni;
  int16_t ColBus = 0;
  uint8_t ColDep = 0;
  uint8_t NumCol = 0;
  std::string ValorDev;
  bool DevolvioDato = false;
  std::string RegOF;
  bool HayQueCerrar = false;
  bool Descargado = false;

  // A copy has the window's state and shares its datOrigen; Cell() of each walks a clone of its
  // own. A moved-from window keeps a valid, moved-from state.
  OrigenFilas();
  OrigenFilas(const OrigenFilas& o);
  OrigenFilas(OrigenFilas&& o) noexcept;
  OrigenFilas& operator=(const OrigenFilas& o);
  OrigenFilas& operator=(OrigenFilas&& o) noexcept;
  ~OrigenFilas();

  // --- display
  void Load();      // set-up (failures set HayQueCerrar) and grid layout; only the first call
  void Activate();  // unloads the window when HayQueCerrar is set
  void Unload();    // sets Descargado; the display ends
  bool Loaded() const;
  bool Visible() const;
  bool Closing() const;

  // --- input
  void KeyDown(int keyCode);
  void KeyPress(char32_t ch);
  void Type(std::string_view text);  // KeyPress for every character of a UTF-8 text
  void ClickCell(int32_t row, int32_t column);
  void ClickRow(int32_t row);  // keeps the current column
  void StatusResize(int32_t boxWidth);

  // --- state to draw
  const std::string& Caption() const;
  const std::string& Status() const;
  int32_t RowCount() const;    // visible rows; 0 when there is no open recordset
  int32_t CurrentRow() const;  // -1 when there is no current row
  int32_t CurrentColumn() const;
  int32_t ColumnCount() const;
  std::string ColumnName(int32_t column) const;
  // The value of a visible row's cell (through a private clone, so the current row stays).
  Variant Cell(int32_t row, int32_t column) const;
  const std::vector<GridColumn>& Columns() const;

  int32_t RowsShown() const;
  int32_t GridWidth() const;
  int32_t GridHeight() const;
  int32_t WindowWidth() const;
  int32_t WindowHeight() const;
  int32_t WindowTop() const;
  int32_t StatusLabelWidth() const;

  // The filter criterion that the search text makes on column ColBus; "" when that column's
  // type is not searched. An integer column with a text that is not a whole number fails (13).
  std::string Criterion(std::string_view text) const;

 private:
  bool Traps() const;
  void SetUp();
  void Layout();
  void InitialSearch();
  void WindowKeys(int keyCode);
  void GridKeyDown(int keyCode);
  void GridKeyPress(char32_t ch);
  void SearchAfterKey();
  void StepMatch(int direction);
  void FilterByText();
  void Accept();
  void Cancel();
  void Hide();
  void RowColChange();

  void ShowSearching();
  void ShowNotFound();
  void ShowFound();
  bool AtRow() const;
  Variant Position() const;  // the current row's bookmark; Empty when there is none
  void AfterGridEvent(const Variant& rowBefore, int32_t columnBefore);
  void MoveToRow(int32_t row);

  // The window's own state (texts, layout, the clone Cell() walks) lives behind this pointer, so
  // that it can change without changing the class's size or layout. Never null.
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace lum
