#pragma once
// Numbered failures of the run time and of the recordset layer, and the current failure record.
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <utility>

#include "lumapp/base/Export.h"

namespace lum {

// Failure numbers raised by the run time (VB's numbers) and the recordset layer (ADO's numbers).
namespace err {
inline constexpr int32_t InvalidArgument = 5;
inline constexpr int32_t Overflow = 6;
inline constexpr int32_t SubscriptOutOfRange = 9;
inline constexpr int32_t TypeMismatch = 13;
inline constexpr int32_t InvalidUseOfNull = 94;
inline constexpr int32_t OutOfMemory = 7;
inline constexpr int32_t DivisionByZero = 11;
inline constexpr int32_t PermissionDenied = 70;      // the user's rights forbid the operation
inline constexpr int32_t PathFileAccess = 75;         // a file that exists could not be read
inline constexpr int32_t ObjectNotSet = 91;           // an object member holds Nothing
inline constexpr int32_t ControlArrayElement = 340;   // no such element of a control array
inline constexpr int32_t InvalidPropertyValue = 380;  // e.g. a negative width
inline constexpr int32_t CannotCreateObject = 429;    // no creatable class of that name
inline constexpr int32_t KeyExists = 457;
inline constexpr int32_t GridNoSuchKey = 6145;        // the grid's own, skipped by key handlers
// ADO
inline constexpr int32_t BadArguments = 3001;        // arguments of the wrong type, out of range or in conflict
inline constexpr int32_t BofOrEof = 3021;            // no current record
inline constexpr int32_t ItemNotFound = 3265;        // no such column
inline constexpr int32_t OperationNotAllowed = 3219; // not allowed in this context
inline constexpr int32_t ObjectClosed = 3704;        // the object is closed
inline constexpr int32_t ObjectOpen = 3705;          // the object is already open
inline constexpr int32_t NoSourceOrConnection = 3709;  // no columns / no usable connection
inline constexpr int32_t AlreadyInCollection = 3367;   // a column of that name exists already
inline constexpr int32_t MultipleStepErrors = -2147217887;  // a value does not fit its column
inline constexpr int32_t ProviderError = -2147467259;  // the database refused a statement (ADO's E_FAIL)
inline constexpr int32_t ConcurrencyViolation = -2147217864;  // the row changed since it was read
inline constexpr int32_t ValidationRule = 3317;  // a record's value breaks its field's rules
// The library's own, numbered from vbObjectError as a component's failures are.
inline constexpr int32_t ObjectError = -2147221504;  // vbObjectError, the base of these
// A lock another user holds did not come free within the connection's wait (busy_timeout,
// lock_wait_timeout): nothing of the statement was done, and it may be tried again.
inline constexpr int32_t InUse = ObjectError + 513;
// The connection was lost after the changes were sent to be committed and before the database
// confirmed them: they may or may not have been saved. Check before doing them again.
inline constexpr int32_t OutcomeUnknown = ObjectError + 514;
}  // namespace err

// A failure carries a number and a description; reports show both.
class LUM_API Failure : public std::exception {
 public:
  Failure(int32_t number, std::string description);
  int32_t Number() const noexcept { return number_; }
  const std::string& Description() const noexcept { return description_; }
  const char* what() const noexcept override { return description_.c_str(); }

 private:
  int32_t number_;
  std::string description_;
};

// The run time's standard description for a number ("Type mismatch" for 13 ...), or a generic one.
LUM_API std::string StandardDescription(int32_t number);

// Raises a failure with the standard description of its number.
[[noreturn]] LUM_API void Raise(int32_t number);
[[noreturn]] LUM_API void Raise(int32_t number, std::string description);

// Raises a failure whose description is its number's standard one and a detail: RaiseWith gives
// "Standard (detail)", naming what the failure concerns (a column, a key, a direction);
// RaiseBecause gives "Standard: reason", saying why.
[[noreturn]] inline void RaiseWith(int32_t number, std::string_view detail) {
  std::string d = StandardDescription(number);
  d.append(" (").append(detail).append(")");
  Raise(number, std::move(d));
}
[[noreturn]] inline void RaiseBecause(int32_t number, std::string_view reason) {
  std::string d = StandardDescription(number);
  d.append(": ").append(reason);
  Raise(number, std::move(d));
}

// The current failure record (per thread): the last trapped failure, until cleared.
struct FailureRecord {
  int32_t Number = 0;
  std::string Description;
  void Set(const Failure& f) {
    Number = f.Number();
    Description = f.Description();
  }
  void Clear() {
    Number = 0;
    Description.clear();
  }
};
LUM_API FailureRecord& CurrentFailure();

}  // namespace lum
