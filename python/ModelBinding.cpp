// deterrence.Model: the window's population and random source, stepped as the window's Reset
// and Run buttons step them, with read-only NumPy views of the board.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstdint>

#include "Bindings.h"
#include "model/ProbationModel.h"
#include "model/RandomSource.h"

namespace py = pybind11;

namespace {

// One window's state: its own model and source, starting where every launch starts.
struct TPyModel {
  // A new object has limits 5 and 95 but probabilities of 0, so run() before reset() takes its 100
  // draws and finds no violator.
  TProbationModel Model{};
  // Each object owns its source, so stepping one Model leaves the sequence of another, and the
  // process-wide RandomSource, untouched.
  TRandomSource Source = StartRandomSource();
};

// A 10 x 10 read-only view of one of the model's arrays; the view keeps the model alive.
py::array BoardView(py::object owner, const std::int32_t* data) {
  constexpr py::ssize_t side = 10, item = sizeof(std::int32_t);
  // With an owner given, pybind11 refers to the data instead of copying it. Strides are in bytes,
  // 40 to the next row and 4 to the next column, so probationer 37 lies at 3 * 40 + 7 * 4 = 148,
  // row 3, column 7.
  py::array view(py::dtype::of<std::int32_t>(), {side, side}, {side * item, item}, data, owner);
  // A view over a non-array owner starts out writeable; clearing the flag keeps Python from
  // altering the model outside reset and run.
  view.attr("setflags")(py::arg("write") = false);
  return view;
}

}  // namespace

void BindModel(py::module_& m) {
  // Taken from the codes the status array stores, so its values can be compared with them
  // directly.
  m.attr("COMPLIANT") = StatusCompliant;
  m.attr("VIOLATED") = StatusViolated;
  m.attr("CAUGHT") = StatusCaught;

  py::class_<TPyModel>(m, "Model",
                       "The window's model: 100 probationers on a 10 x 10 board and the random "
                       "source, from the\nsame fixed start state as every launch of the window. "
                       "The same calls give the same\nnumbers as the same clicks in the window.")
      .def(py::init<>())
      .def(
          "reset",
          [](TPyModel& self, std::int32_t min, std::int32_t max) {
            // The limits are passed on unchecked: min=6, max=5 gives a width of 0, so all
            // probabilities become 6 and no draw is taken.
            ResetModel(self.Model, self.Source, min, max);
          },
          py::arg("min") = 5, py::arg("max") = 95,
          "The Reset button: draws every probability from min to max (percent points) and "
          "clears\nevery status. Takes 100 draws unless max - min + 1 is 0.")
      .def(
          "run",
          [](TPyModel& self, std::int32_t officers, std::int32_t caughtChange,
             std::int32_t notCaughtChange) {
            RunPeriod(self.Model, self.Source, officers, caughtChange, notCaughtChange);
          },
          py::arg("officers") = 5, py::arg("caught_change") = 10, py::arg("not_caught_change") = 5,
          "The Run button: one period. Each probationer in turn violates when its draw is "
          "below its\nprobability; officers go to the first violators; a caught violator "
          "above min drops by\ncaught_change, an uncaught one below max rises by "
          "not_caught_change.")
      .def_property_readonly(
          "probabilities",
          [](py::object self) {
            // The Python object is taken, not a TPyModel&, because BoardView needs an owner to
            // keep alive. The cast refers to the same object, so the pointer leads to its live
            // array.
            return BoardView(self, self.cast<TPyModel&>().Model.ViolationProb.data());
          },
          "Each probationer's violation probability in percent points (int32, 10 x 10, "
          "read-only;\nrow k // 10, column k % 10). Never clamped: it may leave 0..100 as in "
          "the window.")
      .def_property_readonly(
          "status",
          [](py::object self) {
            // The view follows the model: one taken before run() shows the new statuses
            // afterwards, so copy it to keep a period.
            return BoardView(self, self.cast<TPyModel&>().Model.ProbationerStatus.data());
          },
          "What each probationer did in the last period (int32, 10 x 10, read-only): "
          "COMPLIANT (0),\nVIOLATED (1, not caught) or CAUGHT (2).");
}
