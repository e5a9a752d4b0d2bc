// Filter and Find criteria on an in-memory recordset of every kind of column. A criteria text is
// refused only with 3001 (bad criteria) or 3265 (unknown column); Find of one clause visits
// exactly the rows that Filter of the same clause keeps.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "lumapp/base/Failure.h"

using namespace lum;

namespace {

void CheckRefusal(const Failure& f, const char* what) {
  if (f.Number() != err::BadArguments && f.Number() != err::ItemNotFound)
    fuzz::Finding(std::string(what) + " refused with " + std::to_string(f.Number()) + ": " +
                  f.Description());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Setup();
  static const RecordsetPtr rs = fuzz::SampleRecordset();
  const std::string criteria(fuzz::Input(data, size));

  std::vector<Variant> kept;
  bool filtered = false;
  try {
    rs->Filter(criteria);
    filtered = true;
    const int32_t count = rs->RecordCount();
    if (count > 0)
      for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) kept.push_back(rs->Bookmark());
    if (static_cast<int32_t>(kept.size()) != count)
      fuzz::Finding("RecordCount " + std::to_string(count) + " but " + std::to_string(kept.size()) +
                    " rows visited");
  } catch (const Failure& f) {
    CheckRefusal(f, "Filter");
  }
  rs->Filter("");

  std::vector<Variant> found;
  bool single = false;
  try {
    rs->MoveFirst();
    rs->Find(criteria);
    single = true;
    while (!rs->Eof()) {
      found.push_back(rs->Bookmark());
      rs->Find(criteria, 1);
    }
    rs->MoveLast();
    rs->Find(criteria, 0, adSearchBackward);  // the other direction runs too
  } catch (const Failure& f) {
    CheckRefusal(f, "Find");
  }
  if (filtered && single && found != kept)
    fuzz::Finding("Find visits " + std::to_string(found.size()) + " rows, Filter keeps " +
                  std::to_string(kept.size()));
  return 0;
}
