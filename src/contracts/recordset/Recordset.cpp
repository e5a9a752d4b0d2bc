/*
 * Gives a recordset its fields, its position, its filter and its way in and out of storage, over
 * rows that live in a shared RowStore. The recordset is open exactly while cursor_ exists; the
 * cursor holds a position among the visible rows, which RowAt turns into a row number of the
 * store. Field reads and writes go through CurrentRow, so they raise when there is no current row.
 * Rows arrive by a loader or a saved stream, and Attach then takes over the finished store. Clones
 * share that store but have their own cursor, so written values are shared while position and
 * filter are not.
 */
#include "lumapp/contracts/Recordset.h"

#include <algorithm>
#include <cmath>

#include "contracts/recordset/Criteria.h"
#include "contracts/recordset/RecordsetFormat.h"
#include "contracts/recordset/RowStore.h"
#include "lumapp/base/Convert.h"
#include "lumapp/base/Failure.h"
#include "lumapp/base/Text.h"

namespace lum {

// The position and filter of one recordset over the shared rows.
struct RowCursor {
  // The state before the first row and after the last is kept here and not in pos, which is
  // unsigned and means nothing unless at is AtRow.
  enum At : uint8_t { AtBof, AtRow, AtEof };
  std::string filter;
  // When false, visible is unused and a position is the row number itself.
  bool filtered = false;
  // PositionOf searches this list by halving, so the order must hold; AddNew keeps it by adding
  // the new last row at the end.
  std::vector<uint32_t> visible;  // row numbers in ascending order, when filtered
  uint64_t version = 0;           // the rows' version when the filter was set
  At at = AtBof;
  uint32_t pos = 0;  // among the visible rows, when at == AtRow
};

namespace {

constexpr int kDefaultAttributes = adFldUpdatable | adFldIsNullable | adFldMayBeNull;

}  // namespace

// ---------------------------------------------------------------------------------------------
// Field and Fields

const std::string& Field::Name() const { return owner_->store_->Columns[index_].Info.Name; }
int Field::Type() const { return owner_->store_->Columns[index_].Info.Type; }
int32_t Field::DefinedSize() const { return owner_->store_->Columns[index_].Info.DefinedSize; }
int Field::Attributes() const { return owner_->store_->Columns[index_].Info.Attributes; }
uint8_t Field::Precision() const { return owner_->store_->Columns[index_].Info.Precision; }
uint8_t Field::NumericScale() const { return owner_->store_->Columns[index_].Info.NumericScale; }

// CheckOpen has to come first, because CurrentRow uses cursor_ without testing it.
Variant Field::Value() const {
  owner_->CheckOpen();
  return owner_->store_->Read(owner_->CurrentRow(), index_);
}

// The filter's row list is not touched, so a row whose new value no longer matches stays visible
// until the filter is set again.
void Field::Value(const Variant& v) {
  owner_->CheckOpen();
  owner_->store_->Write(owner_->CurrentRow(), index_, v);
}

bool Field::ReadText(std::string& out) const {
  owner_->CheckOpen();
  return owner_->store_->ReadText(owner_->CurrentRow(), index_, out);
}

void Field::WriteText(std::string_view text) {
  owner_->CheckOpen();
  owner_->store_->WriteText(owner_->CurrentRow(), index_, text);
}

int32_t Fields::Count() const { return static_cast<int32_t>(fields_.size()); }

Field& Fields::Item(int32_t index) {
  if (index < 0 || index >= Count()) RaiseWith(err::ItemNotFound, std::to_string(index));
  return fields_[static_cast<size_t>(index)];
}

Field& Fields::Item(std::string_view name) {
  const int32_t i = IndexOf(name);
  if (i < 0) RaiseWith(err::ItemNotFound, name);
  return fields_[static_cast<size_t>(i)];
}

Field& Fields::Item(const Variant& index) {
  if (index.IsNumeric()) return Item(ToInt32(index));
  if (index.IsText()) return Item(std::string_view(index.Text()));
  Raise(err::ItemNotFound);
}

// Without a store there are no columns yet, and -1 makes Item raise and lets Append go on.
int32_t Fields::IndexOf(std::string_view name) const {
  return owner_->store_ ? owner_->store_->IndexOf(name) : -1;
}

uint64_t Fields::Layout() const { return owner_->store_ ? owner_->store_->Layout : 0; }

// Adds a column while the recordset is closed. The checks run before the first change, so a
// refused column leaves the store and the fields as they were.
void Fields::Append(std::string_view name, int type, int32_t definedSize, int attributes) {
  if (owner_->cursor_) Raise(err::OperationNotAllowed);
  if (name.empty()) RaiseWith(err::BadArguments, "a column needs a name");
  if (definedSize < 0) RaiseWith(err::BadArguments, "negative size");
  if (IndexOf(name) >= 0) RaiseWith(err::AlreadyInCollection, name);
  if (!owner_->store_) owner_->store_ = std::make_shared<RowStore>(std::vector<ColumnInfo>{});
  ColumnInfo info;
  info.Name = std::string(name);
  info.Type = type;
  StoreKind kind;
  // A size of 0 for a fixed-width type becomes the width of its kind. Text types and types without
  // a store kind keep the 0.
  if (KindOfType(type, kind) && !IsTextKind(kind) && definedSize == 0)
    definedSize = static_cast<int32_t>(WidthOf(kind));
  info.DefinedSize = definedSize;
  info.Attributes = attributes == adFldUnspecified ? kDefaultAttributes : attributes;
  owner_->store_->AddColumn(std::move(info));
  // Count() is taken before the field is added, so it is the new column's index: with two fields
  // present the third gets 2.
  fields_.push_back(Field(owner_, Count()));
}

// ---------------------------------------------------------------------------------------------
// Opening and closing

Recordset::Recordset() : fields_(this) {}
Recordset::~Recordset() = default;

void Recordset::CheckOpen() const {
  if (!cursor_) Raise(err::ObjectClosed);
}

void Recordset::CheckClosed() const {
  if (cursor_) Raise(err::ObjectOpen);
}

// Takes over a store without copying its rows. The fields are rebuilt, which ends references to
// earlier Field objects, and the new cursor starts without a filter.
void Recordset::Attach(std::shared_ptr<RowStore> store) {
  store_ = std::move(store);
  fields_.fields_.clear();
  for (int32_t i = 0; i < static_cast<int32_t>(store_->Columns.size()); ++i)
    fields_.fields_.push_back(Field(this, i));
  cursor_ = std::make_unique<RowCursor>();
  ToFirst();
}

// Opens over columns that were appended or that Close kept.
void Recordset::Open() {
  CheckClosed();
  if (!store_ || store_->Columns.empty()) Raise(err::NoSourceOrConnection);
  cursor_ = std::make_unique<RowCursor>();
  ToFirst();
}

// The loader collects the result in a store of its own, and only Finish attaches it. If the query
// raises, the recordset stays closed, though the cursor and lock types given here are already set.
void Recordset::Open(std::string_view sql, const ConnectionPtr& connection, int cursorType,
                     int lockType, int options) {
  (void)options;
  CheckClosed();
  if (!connection || !connection->IsOpen()) Raise(err::NoSourceOrConnection);
  if (cursorType != adOpenUnspecified) cursorType_ = cursorType;
  if (lockType != adLockUnspecified) lockType_ = lockType;
  auto loader = Load();
  connection->Query(sql, *loader);
  loader->Finish();
}

void Recordset::Open(Stream& stream) {
  CheckClosed();
  // The stream is read in full before Attach, so a damaged one raises with this recordset
  // unchanged.
  Attach(ReadSavedRows(stream));
}

void Recordset::Close() {
  CheckOpen();
  // The Field objects stay valid across closing, as they hold a column index and the new store has
  // the same columns.
  cursor_.reset();
  // Clones keep the rows; this recordset keeps only its column definitions.
  store_ = std::make_shared<RowStore>(store_->ColumnInfos());
}

int Recordset::State() const { return cursor_ ? adStateOpen : adStateClosed; }

void Recordset::CursorLocation(int v) {
  CheckClosed();
  cursorLocation_ = v;
}
void Recordset::CursorType(int v) {
  CheckClosed();
  cursorType_ = v;
}
void Recordset::LockType(int v) {
  CheckClosed();
  lockType_ = v;
}

// ---------------------------------------------------------------------------------------------
// Navigation

uint32_t Recordset::VisibleCount() const {
  return cursor_->filtered ? static_cast<uint32_t>(cursor_->visible.size()) : store_->Rows;
}

// Needs pos below VisibleCount() and does not check it. With visible rows 2, 5 and 9, position 1
// is row 5.
uint32_t Recordset::RowAt(uint32_t pos) const {
  return cursor_->filtered ? cursor_->visible[pos] : pos;
}

uint32_t Recordset::CurrentRow() const {
  // The second test keeps RowAt from reading past the end of the visible list.
  if (cursor_->at != RowCursor::AtRow || cursor_->pos >= VisibleCount()) Raise(err::BofOrEof);
  return RowAt(cursor_->pos);
}

// Unlike MoveFirst, raises nothing when no row is visible; Bof and Eof are then both true.
void Recordset::ToFirst() {
  cursor_->pos = 0;
  cursor_->at = VisibleCount() ? RowCursor::AtRow : RowCursor::AtBof;
}

void Recordset::MoveFirst() {
  CheckOpen();
  if (VisibleCount() == 0) Raise(err::BofOrEof);
  cursor_->at = RowCursor::AtRow;
  cursor_->pos = 0;
}

void Recordset::MoveLast() {
  CheckOpen();
  const uint32_t n = VisibleCount();
  // Must come before n - 1, which would wrap round to the largest uint32_t for an empty set.
  if (n == 0) Raise(err::BofOrEof);
  cursor_->at = RowCursor::AtRow;
  cursor_->pos = n - 1;
}

// With three rows, a move from position 2 reaches AtEof, and one more move raises. Eof() is also
// true with no visible rows, so the step from AtBof to position 0 finds a row.
void Recordset::MoveNext() {
  CheckOpen();
  if (Eof()) Raise(err::BofOrEof);
  RowCursor& c = *cursor_;
  if (c.at == RowCursor::AtBof) {
    c.at = RowCursor::AtRow;
    c.pos = 0;
  } else if (c.pos + 1 >= VisibleCount()) {
    c.at = RowCursor::AtEof;
  } else {
    ++c.pos;
  }
}

void Recordset::MovePrevious() {
  CheckOpen();
  if (Bof()) Raise(err::BofOrEof);
  RowCursor& c = *cursor_;
  if (c.at == RowCursor::AtEof) {
    c.at = RowCursor::AtRow;
    // Counted afresh, so rows that a clone added meanwhile are included when no filter is set.
    c.pos = VisibleCount() - 1;
  } else if (c.pos == 0) {
    c.at = RowCursor::AtBof;
  } else {
    --c.pos;
  }
}

bool Recordset::Bof() const {
  CheckOpen();
  return VisibleCount() == 0 || cursor_->at == RowCursor::AtBof;
}

bool Recordset::Eof() const {
  CheckOpen();
  return VisibleCount() == 0 || cursor_->at == RowCursor::AtEof;
}

int32_t Recordset::RecordCount() const {
  CheckOpen();
  return static_cast<int32_t>(VisibleCount());
}

int32_t Recordset::AbsolutePosition() const {
  // Tested before Eof, so a recordset without visible rows gives -2 and not -3.
  if (Bof()) return -2;
  if (Eof()) return -3;
  return static_cast<int32_t>(cursor_->pos) + 1;
}

// ---------------------------------------------------------------------------------------------
// Filter, Find, Bookmark

const std::string& Recordset::Filter() const {
  // Static because a reference is returned and a closed recordset has no cursor to hold the text.
  static const std::string none;
  return cursor_ ? cursor_->filter : none;
}

void Recordset::Filter(std::string_view criteria) {
  CheckOpen();
  const Criteria c = Criteria::Parse(criteria, *store_);
  if (c.MatchesAll()) {
    cursor_->filtered = false;
    cursor_->visible.clear();
    // clear() alone keeps the memory of what may be a long list.
    cursor_->visible.shrink_to_fit();
    cursor_->filter.clear();
  } else {
    RowCursor& cur = *cursor_;
    // A clause joined with AND to the filter in force, with no row changed since: only the
    // rows that filter keeps need to be looked at.
    const std::string_view left = c.LeftOfAnd(criteria);
    // With "A = 1" in force, "A = 1 AND B = 2" tests only B = 2, and only on the visible rows. The
    // version must be equal because a later write could make a hidden row match the left part.
    if (cur.filtered && cur.version == store_->Version && !left.empty() &&
        Trim(left) == Trim(cur.filter))
      cur.visible = c.SelectRight(*store_, cur.visible);
    else
      cur.visible = c.Select(*store_, nullptr);
    cur.filtered = true;
    cur.filter = std::string(criteria);
    cur.version = store_->Version;
  }
  ToFirst();
}

// Searches the visible rows from the current row or a bookmark, moved by skip in the search
// direction, and stops on the first match. Positions, not row numbers, are used throughout.
void Recordset::Find(std::string_view criteria, int32_t skip, int direction, const Variant& start) {
  CheckOpen();
  const Criteria c = Criteria::Parse(criteria, *store_);
  if (c.MatchesAll() || !c.SingleClause())
    RaiseWith(err::BadArguments, "Find takes exactly one clause");
  if (direction != adSearchForward && direction != adSearchBackward)
    RaiseWith(err::BadArguments, "direction");

  int64_t from;
  // A numeric 0 can stand for the current row because bookmarks begin at 1.
  const bool fromCurrent =
      start.IsMissing() || start.IsEmpty() || (start.IsNumeric() && ToDouble(start) == 0);
  if (fromCurrent) {
    CurrentRow();  // 3021 with no current row
    from = cursor_->pos;
  } else {
    from = PositionOf(start);
  }
  const int64_t n = VisibleCount();
  // Computed in 64 bits so that neither a large skip nor a negative result wraps. Searching
  // forward from position 1 with skip -3 gives -2.
  const int64_t p = from + static_cast<int64_t>(skip) * direction;
  RowCursor& cur = *cursor_;
  const bool forward = direction == adSearchForward;
  size_t found = SIZE_MAX;
  // A start beyond the far end finds nothing. One before the near end is pulled in: forward from
  // -2 starts at 0, backward from beyond the last row starts at n - 1.
  if (forward ? p < n : p >= 0) {
    const auto at = static_cast<size_t>(forward ? std::max<int64_t>(p, 0) : std::min(p, n - 1));
    found = c.Seek(*store_, cur.filtered ? cur.visible.data() : nullptr,
                   static_cast<size_t>(n), at, forward);
  }
  // A failed search gives up the current row, so a caller can test Eof or Bof, depending on the
  // direction.
  if (found == SIZE_MAX) {
    cur.at = forward ? RowCursor::AtEof : RowCursor::AtBof;
  } else {
    cur.at = RowCursor::AtRow;
    cur.pos = static_cast<uint32_t>(found);
  }
}

Variant Recordset::Bookmark() const {
  CheckOpen();
  // Made from the store's row number, not the position, so it still names the same row after a
  // filter change or in a clone.
  return Variant(static_cast<double>(CurrentRow()) + 1);
}

uint32_t Recordset::PositionOf(const Variant& bookmark) const {
  double d = 0;
  if (bookmark.IsNumeric()) d = ToDouble(bookmark);
  // Written as a negated condition so that NaN is refused too. A bookmark that is not numeric
  // leaves d at 0 and fails here, and 2.5 fails the floor test.
  if (!(d >= 1 && d <= static_cast<double>(store_->Rows) && std::floor(d) == d))
    RaiseWith(err::BadArguments, "not a bookmark");
  const auto row = static_cast<uint32_t>(d) - 1;
  if (!cursor_->filtered) return row;
  const auto& v = cursor_->visible;
  // With visible rows 2, 5 and 9, bookmark 6 is row 5 and gives position 1; bookmark 5 is row 4,
  // where the search lands on 5 and the call raises.
  const auto it = std::lower_bound(v.begin(), v.end(), row);
  if (it == v.end() || *it != row)
    RaiseWith(err::BadArguments, "the bookmarked row is hidden by the filter");
  return static_cast<uint32_t>(it - v.begin());
}

void Recordset::Bookmark(const Variant& bookmark) {
  CheckOpen();
  // Resolved before the cursor changes, so a refused bookmark leaves the position alone.
  const uint32_t pos = PositionOf(bookmark);
  cursor_->at = RowCursor::AtRow;
  cursor_->pos = pos;
}

// ---------------------------------------------------------------------------------------------
// Clone, Save

std::shared_ptr<Recordset> Recordset::Clone(int lockType) const {
  CheckOpen();
  auto copy = std::make_shared<Recordset>();
  copy->cursorLocation_ = cursorLocation_;
  copy->cursorType_ = cursorType_;
  copy->lockType_ = lockType == adLockUnspecified ? lockType_ : lockType;
  // Shares the store and starts on its first row, without this recordset's filter.
  copy->Attach(store_);
  return copy;
}

std::shared_ptr<Recordset> Recordset::CloneFiltered(int lockType) const {
  auto copy = Clone(lockType);
  RowCursor& to = *copy->cursor_;
  const RowCursor& from = *cursor_;
  to.filter = from.filter;
  to.filtered = from.filtered;
  to.visible = from.visible;
  // Copied with the list, so that the clone's Filter can still tell whether rows changed since the
  // selection.
  to.version = from.version;
  // Attach set the position while the clone was unfiltered; the copied list may be empty.
  copy->ToFirst();
  return copy;
}

void Recordset::Save(Stream& stream, int format) const {
  CheckOpen();
  if (format != adPersistADTG) RaiseWith(err::BadArguments, "only the binary persistence format");
  // Under a filter only the visible rows are saved. The null list below stands for all rows in
  // order, which lets whole columns be copied.
  if (cursor_->filtered)
    WriteSavedRows(*store_, cursor_->visible.data(), cursor_->visible.size(), stream);
  else
    WriteSavedRows(*store_, nullptr, store_->Rows, stream);
}

// ---------------------------------------------------------------------------------------------
// Writing

void Recordset::AddNew() {
  CheckOpen();
  const uint32_t row = store_->AppendRow();
  // The new row is shown even if it does not match the filter; otherwise it could not be the
  // current row and be filled in. Clones with a filter of their own do not get it.
  if (cursor_->filtered) cursor_->visible.push_back(row);
  cursor_->at = RowCursor::AtRow;
  cursor_->pos = VisibleCount() - 1;
}

void Recordset::Update() {
  CheckOpen();
  // Field writes go straight into the rows; there is no pending edit to commit.
}

Variant Recordset::Value(std::string_view column) const {
  return const_cast<lum::Fields&>(fields_).Item(column).Value();
}

void Recordset::Value(std::string_view column, const Variant& v) { fields_.Item(column).Value(v); }

// ---------------------------------------------------------------------------------------------
// Loading from a backend

namespace {

// Expects Columns once, then for each row BeginRow, one value per column in order and EndRow, and
// Finish last. It keeps a reference to the recordset, which must outlive it.
class RowLoader final : public Recordset::Loader {
 public:
  using Attach = void (*)(Recordset&, std::shared_ptr<RowStore>);
  RowLoader(Recordset& owner, Attach attach) : owner_(owner), attach_(attach) {}

  void Columns(std::vector<ColumnInfo> columns) override {
    if (store_) Raise(err::BadArguments, "The columns of a result were described twice.");
    store_ = std::make_shared<RowStore>(std::move(columns));
    // Points into the store's column list, so no column may be added while rows are loading.
    cols_ = store_->Columns.data();
    count_ = store_->Columns.size();
  }
  void BeginRow() override {
    if (!store_) Raise(err::BadArguments, "A row came before the columns of its result.");
    store_->BeginLoadedRow();
    next_ = 0;
  }
  bool TakesRoundedDecimals() const override { return true; }
  // Values that already have their column's kind are stored here; the rest are converted by
  // the store.
  void Null() override { store_->PutNull(Next()); }
  void Integer(int64_t v) override {
    StoreColumn& c = Next();
    // The range test comes before the narrowing cast; a value outside Lo to Hi is left to the
    // store.
    if (c.Kind == StoreKind::Int32 && v >= c.Lo && v <= c.Hi)
      Keep(c, static_cast<int32_t>(v));
    else
      store_->PutInteger(c, v);
  }
  void Real(double v) override {
    StoreColumn& c = Next();
    if (c.Kind == StoreKind::Double)
      Keep(c, v);
    else
      store_->PutReal(c, v);
  }
  void Text(std::string_view v) override {
    StoreColumn& c = Next();
    if (IsTextKind(c.Kind))
      store_->PutLoadedText(c, v);
    else
      store_->PutText(c, v);
  }
  void DateTime(lum::Date v) override {
    StoreColumn& c = Next();
    if (c.Kind == StoreKind::Date && Date::InRange(v.Serial()))
      Keep(c, v.Serial());
    else
      store_->PutDate(c, v);
  }
  void Boolean(bool v) override {
    StoreColumn& c = Next();
    if (c.Kind == StoreKind::Boolean)
      Keep(c, static_cast<uint8_t>(v ? 1 : 0));
    else
      store_->PutBoolean(c, v);
  }
  void EndRow() override {
    // Only too few values can show up here, as Next has already raised on one too many.
    if (next_ != count_)
      Raise(err::BadArguments, "A row has fewer values than its result has columns.");
  }
  void Finish() override {
    // Load checked this as well, but the recordset may have been opened since.
    if (owner_.State() == adStateOpen) Raise(err::ObjectOpen);
    // A statement that returns no result (no columns) leaves the recordset closed, as ADO does.
    if (!store_ || store_->Columns.empty()) return;
    store_->Compact();
    attach_(owner_, std::move(store_));
  }

 private:
  // Stores a value of the column's own width in the row being loaded (its null bit is clear).
  template <class T>
  void Keep(StoreColumn& c, T v) {
    // BeginRow has already counted the row being loaded, so its index is Rows - 1.
    c.Set<T>(store_->Rows - 1, v);
  }
  StoreColumn& Next() {
    // Before Columns both numbers are 0, so a value that comes too early raises here as well.
    if (next_ >= count_)
      Raise(err::BadArguments, "A row has more values than its result has columns.");
    return cols_[next_++];
  }
  Recordset& owner_;
  Attach attach_;
  std::shared_ptr<RowStore> store_;
  StoreColumn* cols_ = nullptr;
  size_t count_ = 0, next_ = 0;
};

}  // namespace

std::unique_ptr<Recordset::Loader> Recordset::Load() {
  CheckClosed();
  // The lambda is written inside a member function, so it may call the recordset's Attach on the
  // loader's behalf.
  return std::make_unique<RowLoader>(
      *this, [](Recordset& rs, std::shared_ptr<RowStore> s) { rs.Attach(std::move(s)); });
}

}  // namespace lum
