// The Python module `deterrence`: the window's model, and deterrence-batch's sweeps and
// designs as NumPy columns.
#include <pybind11/pybind11.h>

#include "Bindings.h"

PYBIND11_MODULE(deterrence, m) {
  m.doc() =
      "The deterrence model for notebooks.\n\n"
      "Model()  the window's model, stepped by reset() and run() as the window's buttons do.\n"
      "sweep()  deterrence-batch's sweeps, with its options as keyword arguments, returned as\n"
      "         a pandas DataFrame (or a dict of NumPy arrays).\n";
  BindModel(m);
  BindSweep(m);
}
