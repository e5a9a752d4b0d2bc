#pragma once
// The debug switch the library's windows read: outside debug mode their handlers trap failures.
namespace lum::detail {

// True when the windows' handlers trap failures (the global companion's debug mode is off).
bool WindowsTrap();

}  // namespace lum::detail
