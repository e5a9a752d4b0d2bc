#pragma once
// cGlobales: the per-thread global switches of the companion layer, reached through
// lum::Session().Globales() (created on first use, one per thread).
namespace lum {

class cGlobales {
 public:
  // True: the windows (message window, pick list) let failures reach their caller instead of
  // trapping them. Independent of the application's own ModoDepuracion.
  bool ModoDepuracion = false;
};

}  // namespace lum
