#pragma once
// What the fuzz targets share: dialogs that answer at once without writing anything (as the
// headless default answers, without its output, which would slow every run), the input cut in
// two at its first line feed, a failed check that ends the run as a finding, and a small
// in-memory recordset of every kind of column.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "lumapp/base/Date.h"
#include "lumapp/base/Regional.h"
#include "lumapp/contracts/Recordset.h"
#include "lumapp/routines/Dialogs.h"
#include "lumapp/routines/FrmMsgBox.h"
#include "lumapp/routines/OutSQL.h"
#include "lumapp/state/SessionState.h"

namespace lum::fuzz {

// A report answers Ignore (the run goes on past the failure, reaching more code than Abort); a
// message window closes, the SQL viewer closes, the pick list picks nothing.
class QuietDialogs : public Dialogs {
 public:
  MsgBoxResult MessageBox(const std::string&, MsgBoxButtons buttons, MsgBoxIcon,
                          const std::string&) override {
    return buttons == MsgBoxButtons::OK ? MsgBoxResult::OK : MsgBoxResult::Ignore;
  }
  void ShowModal(FrmMsgBox& window) override {
    window.Activate();
    window.Close();
  }
  void ShowModal(OrigenFilas&) override {}
  void ShowModal(OutSQL& window) override { window.Close(); }
  MousePointer Pointer() const override { return pointer_; }
  void Pointer(MousePointer p) override { pointer_ = p; }

 private:
  MousePointer pointer_ = MousePointer::Default;
};


// Quiet dialogs and fixed regional settings for the whole run; call once per input (cheap).
inline void Setup() {
  static const bool done = [] {
    Session().Dialogs = std::make_shared<QuietDialogs>();
    Regional::Current() = Regional{};
    return true;
  }();
  (void)done;
}

inline std::string_view Input(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// The text before the first line feed and the text after it (empty when there is none).
inline std::pair<std::string, std::string> TwoLines(std::string_view in) {
  const size_t nl = in.find('\n');
  if (nl == std::string_view::npos) return {std::string(in), {}};
  return {std::string(in.substr(0, nl)), std::string(in.substr(nl + 1))};
}

// A broken promise of the code under test: reported and ended like a crash.
[[noreturn]] inline void Finding(const std::string& what) {
  std::fprintf(stderr, "FINDING: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

// Text (ASCII, accented, a character folding to ASCII after a long ASCII run), whole, floating,
// date and Boolean columns; a Null in every column of one row.
inline RecordsetPtr SampleRecordset() {
  auto rs = std::make_shared<Recordset>();
  rs->Fields().Append("CODIGO", adVarChar, 20);
  rs->Fields().Append("NOMBRE", adVarWChar, 60);
  rs->Fields().Append("CANT", adInteger);
  rs->Fields().Append("PRECIO", adDouble);
  rs->Fields().Append("FECHA", adDBTimeStamp);
  rs->Fields().Append("ACTIVO", adBoolean);
  rs->Fields().Append("Con blanco", adVarChar, 20);
  rs->Open();
  struct Row {
    const char* code;
    const char* name;
    int32_t qty;
    double price;
    Date when;
    bool on;
  } rows[] = {
      {"A001", "Tornillo hexagonal", 10, 1.5, Date::FromParts(2024, 1, 5), true},
      {"A002", "Tuerca O'Hara", 0, 0.25, Date::FromParts(2024, 1, 20, 10, 30), false},
      {"B010", "ÑANDÚ azul", 250, 12, Date::FromParts(2024, 2, 1), true},
      {"B011", "éaaaaaaaaaaaaaaaa", -7, -0.1, Date::FromParts(1899, 12, 30, 23, 59, 59), false},
      {"C100", "Straße 100%", 5, 3.75e300, Date::FromParts(100, 1, 1), true},
      {"K", "ǅ K ﬀ", 2147483647, 0, Date::FromParts(9999, 12, 31), false},
  };
  for (const Row& r : rows) {
    rs->AddNew();
    rs->Value("CODIGO", r.code);
    rs->Value("NOMBRE", r.name);
    rs->Value("CANT", r.qty);
    rs->Value("PRECIO", r.price);
    rs->Value("FECHA", r.when);
    rs->Value("ACTIVO", r.on);
    rs->Value("Con blanco", r.code);
    rs->Update();
  }
  rs->AddNew();  // a row of Nulls
  rs->Update();
  rs->MoveFirst();
  return rs;
}

}  // namespace lum::fuzz
