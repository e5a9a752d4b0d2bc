// Filter and Find criteria on an in-memory recordset of every kind of column, some of whose texts
// were rewritten after they were added. The input is two criteria texts A and B, one per line (B
// empty when there is one line). A criteria text is refused only with 3001 (bad criteria) or 3265
// (unknown column); Find of one clause visits exactly the rows that Filter of the same clause
// keeps; and when A and B are both accepted, the rows both keep are what every way of combining
// them gives: A narrowed with AND B, (A) AND (B) set afresh, and Find of B, forward and backward,
// under the filter A. A narrowed with AND B as written keeps what the same text set afresh does.
// Each filter keeps the same rows with the scans in 16-byte blocks as in the processor's widest
// (32 bytes with AVX2); some texts are long, so that whole blocks of either width run.
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "contracts/recordset/CriteriaScan.h"
#include "fuzz_support.h"
#include "lumapp/base/Failure.h"

using namespace lum;

namespace {

void CheckRefusal(const Failure& f, const char* what) {
  if (f.Number() != err::BadArguments && f.Number() != err::ItemNotFound)
    fuzz::Finding(std::string(what) + " refused with " + std::to_string(f.Number()) + ": " +
                  f.Description());
}

// The sample rows, copied over and over, with texts rewritten out of row order (so the text store
// holds moved rows, which its searches look at one by one).
RecordsetPtr Rows() {
  RecordsetPtr rs = fuzz::SampleRecordset();
  const int32_t sample = rs->RecordCount();
  std::vector<std::vector<Variant>> values;
  for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
    values.emplace_back();
    for (int32_t i = 0; i < rs->Fields().Count(); ++i)
      values.back().push_back(rs->Fields()[i].Value());
  }
  for (int32_t r = 0; r < 120; ++r) {
    rs->AddNew();
    const auto& row = values[static_cast<size_t>(r % sample)];
    for (int32_t i = 0; i < rs->Fields().Count(); ++i)
      rs->Fields()[i].Value(row[static_cast<size_t>(i)]);
  }
  for (const char* name :
       {"Tornillo hexagonal de acero, ÑANDÚ azul, Straße 100% K",
        "ñandú ÑANDÚ ñandú ÑANDÚ ñandú ÑANDÚ ñandú ÑANDÚ ñandú",
        "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa O'Hara",
        "\xC3\xC3\xB1 \xE1\xBA tuerca \xFF\xFE TUERCA \xC3"}) {
    rs->AddNew();
    rs->Value("CODIGO", "L");
    rs->Value("NOMBRE", name);
    rs->Update();
  }
  const char* rewritten[] = {"Arandela ſ", "", "tornillo LARGO", "O''Hara"};
  for (int32_t k = 0; k < 12; ++k) {
    rs->Bookmark(Variant(1.0 + k * 11));
    rs->Value("NOMBRE", k % 5 == 4 ? Variant(Null) : Variant(rewritten[k % 4]));
    rs->Value("CODIGO", "R" + std::to_string(k));
  }
  rs->Filter("");
  return rs;
}

// The rows (bookmarks) the filter keeps, or nothing when it is refused.
std::optional<std::vector<double>> KeptAtWidth(Recordset& rs, const std::string& criteria,
                                               const char* what) {
  std::vector<double> kept;
  try {
    rs.Filter(criteria);
  } catch (const Failure& f) {
    CheckRefusal(f, what);
    return std::nullopt;
  }
  const int32_t count = rs.RecordCount();
  if (count > 0)
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) kept.push_back(rs.Bookmark().Double());
  if (static_cast<int32_t>(kept.size()) != count)
    fuzz::Finding(std::string(what) + ": RecordCount " + std::to_string(count) + " but " +
                  std::to_string(kept.size()) + " rows visited");
  return kept;
}

// The same at 16 bytes a step and at the widest, which must agree.
std::optional<std::vector<double>> Kept(Recordset& rs, const std::string& criteria,
                                        const char* what) {
  ForceScanWidth(16);
  const auto narrow = KeptAtWidth(rs, criteria, what);
  ForceScanWidth(0);
  if (ScanWidth() == 16) return narrow;
  const auto wide = KeptAtWidth(rs, criteria, what);
  if (narrow != wide)
    fuzz::Finding(std::string(what) + ": the rows differ with 16-byte and " +
                  std::to_string(ScanWidth()) + "-byte blocks");
  return wide;
}

// The rows Find of `criteria` visits from the first visible row forward and from the last one
// backward (in row order), or nothing when Find refuses it.
std::optional<std::pair<std::vector<double>, std::vector<double>>> Found(
    Recordset& rs, const std::string& criteria) {
  std::vector<double> forward, backward;
  if (rs.RecordCount() == 0) return std::pair{forward, backward};
  try {
    rs.MoveFirst();
    for (rs.Find(criteria); !rs.Eof(); rs.Find(criteria, 1))
      forward.push_back(rs.Bookmark().Double());
    rs.MoveLast();
    for (rs.Find(criteria, 0, adSearchBackward); !rs.Bof(); rs.Find(criteria, 1, adSearchBackward))
      backward.insert(backward.begin(), rs.Bookmark().Double());
  } catch (const Failure& f) {
    CheckRefusal(f, "Find");
    return std::nullopt;
  }
  return std::pair{forward, backward};
}

void Expect(const std::vector<double>& got, const std::vector<double>& want, const char* what) {
  if (got != want)
    fuzz::Finding(std::string(what) + " gives " + std::to_string(got.size()) + " rows, " +
                  std::to_string(want.size()) + " expected");
}

// Find of `criteria` on every row visits what its filter keeps.
void CheckFindAgainstFilter(Recordset& rs, const std::string& criteria) {
  const auto kept = Kept(rs, criteria, "Filter");
  rs.Filter("");
  const auto found = Found(rs, criteria);
  if (!kept || !found) return;
  Expect(found->first, *kept, "Find forward");
  Expect(found->second, *kept, "Find backward");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Setup();
  static const RecordsetPtr rs = Rows();
  static const RecordsetPtr fresh = rs->Clone();
  auto [a, b] = fuzz::TwoLines(fuzz::Input(data, size));

  CheckFindAgainstFilter(*rs, a);
  if (b.empty()) return 0;
  CheckFindAgainstFilter(*rs, b);

  // A narrowed with AND B as written, against the same text set afresh.
  const std::string written = a + " AND " + b;
  if (Kept(*rs, a, "Filter A")) {
    const auto narrowed = Kept(*rs, written, "narrowed A AND B");
    fresh->Filter("");
    const auto afresh = Kept(*fresh, written, "fresh A AND B");
    if (narrowed.has_value() != afresh.has_value())
      fuzz::Finding("narrowing and a fresh filter disagree on refusing A AND B");
    if (narrowed) Expect(*narrowed, *afresh, "narrowed A AND B");
  }

  // The rows A and B both keep, by every way of combining them.
  fresh->Filter("");
  const auto byA = Kept(*fresh, a, "Filter A");
  fresh->Filter("");
  const auto byB = Kept(*fresh, b, "Filter B");
  fresh->Filter("");
  if (!byA || !byB) return 0;
  std::vector<double> both;
  std::set_intersection(byA->begin(), byA->end(), byB->begin(), byB->end(),
                        std::back_inserter(both));
  const std::string grouped = "(" + a + ") AND (" + b + ")";
  // Grouping may go past the nesting limit: then neither way takes the text.
  if (Kept(*rs, "(" + a + ")", "Filter (A)")) {
    if (const auto narrowed = Kept(*rs, grouped, "narrowed (A) AND (B)"))
      Expect(*narrowed, both, "narrowed (A) AND (B)");
  }
  if (const auto afresh = Kept(*fresh, grouped, "fresh (A) AND (B)"))
    Expect(*afresh, both, "fresh (A) AND (B)");
  fresh->Filter("");
  if (Kept(*rs, a, "Filter A")) {
    if (const auto found = Found(*rs, b)) {
      Expect(found->first, both, "Find B forward under A");
      Expect(found->second, both, "Find B backward under A");
    }
  }
  rs->Filter("");
  return 0;
}
