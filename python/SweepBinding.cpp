// deterrence.sweep and deterrence.sobol_indices: deterrence-batch's options as keyword
// arguments, read by the program's own parser (so a bad value raises ValueError with the
// program's message), the sweep played by the program's engine on its threads with the GIL
// released, and its rows handed back as NumPy columns (a pandas DataFrame when pandas is there).
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "ArrayRecorder.h"
#include "Bindings.h"
#include "ColumnTable.h"
#include "batch/cli/Options.h"
#include "batch/design/Design.h"
#include "batch/design/Sensitivity.h"
#include "batch/kernel/PeriodKernel.h"
#include "batch/output/Columns.h"
#include "batch/recorders/Recorders.h"

namespace py = pybind11;

namespace {

// The options in the order help and the signature give them; the flags take True or False.
const char* const kValueOptions[] = {
    "min",     "max",     "officers",   "caught_change", "not_caught_change",
    "periods", "repeats", "seed",       "record",        "deterred_at",
    "threads", "shard",   "sensitivity"};
const char* const kFlagOptions[] = {"aggregate", "cells", "summary"};

// Turns a keyword into its command-line spelling: caught_change becomes --caught-change.
std::string OptionName(const std::string& keyword) {
  std::string option = "--" + keyword;
  for (char& c : option) c = c == '_' ? '-' : c;
  return option;
}

// One value as the command line would spell it: whole numbers (Python's, NumPy's) in
// decimal, text as it is; anything else by its repr, for the program to refuse by name.
std::string Scalar(const py::handle& value) {
  if (py::isinstance<py::str>(value)) return value.cast<std::string>();
  // Python's bool is a subclass of int, so this test must come before the index test, or True
  // would be passed on as 1.
  if (PyBool_Check(value.ptr())) return py::repr(value);  // no number: the program refuses it
  if (PyIndex_Check(value.ptr())) {
    // Going through __index__ gives a plain Python int, whose text is bare digits whatever integer
    // type came in. The call returns a new reference, hence the steal.
    if (PyObject* whole = PyNumber_Index(value.ptr())) {
      return py::str(py::reinterpret_steal<py::object>(whole));
    }
    // The failed call left a Python error pending; it must be cleared before repr and later calls
    // into Python run.
    PyErr_Clear();  // (an array of more than one value has __index__ and refuses it)
  }
  return py::repr(value);
}

// A setting's values: a number, text ("0:20:5"), a range (written as FROM:TO:STEP, or as a
// list when it runs downwards), or any sequence of numbers (a list, a tuple, an array).
std::string ValueText(const std::string& keyword, const py::handle& value) {
  if (py::isinstance<py::str>(value)) return Scalar(value);
  if (PyRange_Check(value.ptr())) {
    // Python leaves out a range's stop, so the last element is written instead: range(0, 21, 5)
    // becomes "0:20:5".
    const std::string start = Scalar(value.attr("start")), step = Scalar(value.attr("step"));
    const auto count = py::len(value);
    if (count == 0) {
      throw py::value_error(OptionName(keyword) + " '" + std::string(py::repr(value)) +
                            "': an empty range");
    }
    // One value needs no step: range(3, 10, 20) becomes "3".
    if (count == 1) return start;
    // A downward range falls through to the sequence case: range(3, 0, -1) becomes "3,2,1".
    if (step[0] != '-') return start + ":" + Scalar(value[py::int_(-1)]) + ":" + step;
  }
  // Must come before the general sequence case: shard=(2, 8) has to become "2/8", not "2,8".
  if (keyword == "shard" && py::isinstance<py::tuple>(value) && py::len(value) == 2) {
    return Scalar(value[py::int_(0)]) + "/" + Scalar(value[py::int_(1)]);
  }
  if (py::isinstance<py::iterable>(value)) {
    std::string text;
    // Items go through Scalar one by one, so [1, 2.5] becomes "1,2.5" and the parser judges the
    // fraction. An empty sequence gives empty text.
    for (const py::handle item : value) text += (text.empty() ? "" : ",") + Scalar(item);
    return text;
  }
  return Scalar(value);
}

// The command line for the keyword arguments given (None: the program's default).
std::vector<std::string> Arguments(const py::dict& given) {
  std::vector<std::string> args;
  for (const char* keyword : kValueOptions) {
    // Looking keywords up in the fixed lists gives the same argument order whatever order the dict
    // has.
    if (!given.contains(keyword) || given[keyword].is_none()) continue;
    args.push_back(OptionName(keyword));
    args.push_back(ValueText(keyword, given[keyword]));
  }
  for (const char* keyword : kFlagOptions) {
    // A flag carries no value: true adds its name alone, and false adds nothing.
    if (given.contains(keyword) && py::bool_(given[keyword])) args.push_back(OptionName(keyword));
  }
  return args;
}

// design= given as a DataFrame, a dict of arrays, or a 2-D array with names=: its columns,
// rounded to whole numbers as a design file's decimals are.
TDesign DesignOfColumns(const py::handle& design, const py::handle& names) {
  std::vector<std::string> columnNames;
  std::vector<py::array_t<double, py::array::forcecast>> columns;
  // The message uses columnNames.back(), so the DataFrame and dict branches push a column's name
  // before calling this.
  const auto take = [&](const py::handle& values) {
    // ensure() returns an empty array instead of raising when the values do not convert, so both
    // that and the dimension are tested next.
    columns.push_back(py::array_t<double, py::array::forcecast>::ensure(values));
    if (!columns.back() || columns.back().ndim() != 1) {
      throw py::value_error("design=: column '" + columnNames.back() +
                            "' is not a one-dimensional array of numbers");
    }
  };
  // Recognised by its attributes, so pandas need not be imported here. A name that occurs twice in
  // the frame selects a 2-D block, which take refuses.
  if (py::hasattr(design, "columns") && py::hasattr(design, "to_numpy")) {  // a DataFrame
    for (const py::handle name : design.attr("columns")) {
      columnNames.push_back(py::str(name));
      take(design[name].attr("to_numpy")());
    }
  } else if (py::isinstance<py::dict>(design)) {
    for (const auto& [name, values] : design.cast<py::dict>()) {
      columnNames.push_back(py::str(name));
      take(values);
    }
  } else {
    // Nested lists land here as well, since they convert to a 2-D array.
    const auto table = py::array_t<double, py::array::forcecast>::ensure(design);
    if (!table || table.ndim() != 2) {
      throw py::value_error(
          "design=: give a DataFrame, a dict of arrays, a 2-D array with "
          "names=, a design file's name, lhs:N or sobol:N");
    }
    if (names.is_none()) throw py::value_error("design=: a 2-D array needs names= for its columns");
    for (const py::handle name : names) columnNames.push_back(py::str(name));
    if (columnNames.size() != static_cast<std::size_t>(table.shape(1))) {
      throw py::value_error("design=: " + std::to_string(table.shape(1)) + " columns but " +
                            std::to_string(columnNames.size()) + " names");
    }
    for (py::ssize_t c = 0; c < table.shape(1); ++c) {
      // The index is table[:, c], a one-dimensional slice with one value per configuration.
      take(table[py::make_tuple(py::slice(0, table.shape(0), 1), c)]);
    }
  }
  TDesign d;
  d.Kind = TDesign::TKind::Given;
  d.Text = "design=";
  std::vector<int> settings;
  for (std::size_t c = 0; c < columnNames.size(); ++c) {
    // k ends as the setting's index in SettingNames, which also indexes a TSettings row below;
    // reaching SettingCount means the name was not found.
    int k = 0;
    while (k < SettingCount && columnNames[c] != SettingNames[k]) ++k;
    if (k == SettingCount) {
      throw py::value_error("design=: column " + std::to_string(c + 1) + ": '" + columnNames[c] +
                            "' is not a setting (give some of min, max, officers, caught_change, "
                            "not_caught_change)");
    }
    for (int s : settings) {
      if (s == k) throw py::value_error("design=: '" + columnNames[c] + "' is named twice");
    }
    // settings[c] now tells which setting column c fills, so this list must stay in column order
    // until the rows are written.
    settings.push_back(k);
  }
  // The first column sets the row count, and the others are held to it below.
  const std::size_t rows = columns.empty() ? 0 : static_cast<std::size_t>(columns[0].shape(0));
  if (columns.empty() || rows == 0) throw py::value_error("design=: no configuration in it");
  // Settings without a column keep the value TSettings{} gives them.
  d.Rows.assign(rows, TSettings{});
  for (std::size_t c = 0; c < columns.size(); ++c) {
    if (static_cast<std::size_t>(columns[c].shape(0)) != rows) {
      throw py::value_error("design=: column '" + columnNames[c] + "' has " +
                            std::to_string(columns[c].shape(0)) + " values, the first " +
                            std::to_string(rows));
    }
    // unchecked() skips bounds tests, which the length comparison above makes possible, and
    // follows strides, as slices of a 2-D array need.
    const auto values = columns[c].unchecked<1>();
    for (std::size_t r = 0; r < rows; ++r) {
      // Halves round away from zero: 2.5 becomes 3 and -2.5 becomes -3.
      const double v = std::round(values(static_cast<py::ssize_t>(r)));
      // The condition is negated so that NaN, which fails both comparisons, is refused too. It
      // must precede the cast, because converting a double outside int32_t's range is undefined.
      if (!(v >= -2147483648.0 && v <= 2147483647.0)) {
        throw py::value_error(
            "design=: row " + std::to_string(r + 1) + ", column '" + columnNames[c] +
            "': " + std::string(py::repr(py::float_(values(static_cast<py::ssize_t>(r))))) +
            " is not a setting's whole number");
      }
      d.Rows[r][static_cast<std::size_t>(settings[c])] = static_cast<std::int32_t>(v);
    }
  }
  // The design gets a sorted copy, so the order of the given columns does not show in it.
  d.Settings = settings;
  std::sort(d.Settings.begin(), d.Settings.end());
  return d;
}

// The rows the sweep writes, to reserve its columns once.
std::uint64_t ExpectedRows(const TBatchOptions& o) {
  const TSweep sweep(o);
  const TShard shard(sweep, o);
  // An aggregated sweep is counted in the shard's units, any other in its single runs.
  const std::uint64_t units = o.Aggregate ? shard.Units() : shard.Runs();
  // A summary has one row per unit, whatever periods are recorded, so this returns before the
  // record count is applied.
  if (o.Summary) return units;
  // 10 runs with 20 recorded periods give 200 rows, or 20000 with cells, one for each probationer.
  return units * o.Record.Count(o.Periods) * (o.Cells ? PopulationSize : 1);
}

// Runs `work` on a thread of its own with the GIL released, while this thread checks for
// signals (Ctrl+C) every 0.1 s; on one, it sets `stop`, waits for the work to end and raises
// the signal's exception (KeyboardInterrupt). The work's own exception is raised here.
void RunReleased(const std::function<void()>& work, std::atomic<bool>& stop) {
  // The worker uses these locals by reference, so this function must not leave the block below
  // before the join.
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
  std::exception_ptr failure;
  bool interrupted = false;
  {
    // The block ends by taking the GIL back, which the throws after it need.
    py::gil_scoped_release release;
    std::thread worker([&] {
      try {
        work();
      } catch (...) {
        // An exception that left the thread function would end the process, so it is kept for the
        // calling thread.
        failure = std::current_exception();
      }
      // Setting the flag under the mutex keeps the change from falling between the waiter's test
      // and its sleep, where the notification would be lost.
      std::lock_guard lock(mutex);
      finished = true;
      done.notify_all();
    });
    std::unique_lock lock(mutex);
    // wait_for returns the predicate's value, so the body runs when 0.1 s passed and the work is
    // still going.
    while (!done.wait_for(lock, std::chrono::milliseconds(100), [&] { return finished; })) {
      // Taking the GIL can block while other Python threads run; with the mutex released, the
      // worker can still report its end meanwhile.
      lock.unlock();
      {
        py::gil_scoped_acquire acquire;
        // A nonzero result means a signal handler raised, and its exception is now pending in this
        // thread.
        if (PyErr_CheckSignals() != 0) {
          interrupted = true;
          stop = true;
        }
      }
      lock.lock();
      if (interrupted) {
        // stop is only a request. The work still uses the caller's objects, so its end is awaited,
        // now without polling.
        done.wait(lock, [&] { return finished; });
        break;
      }
    }
    lock.unlock();
    worker.join();
  }
  // Picks up the exception the signal handler left. It is tested first, so an interrupt wins over
  // a failure of the work itself.
  if (interrupted) throw py::error_already_set();
  if (failure) std::rethrow_exception(failure);
}

// A vector handed to NumPy without a copy: the array owns it through a capsule.
template <class T, class A>
py::array ArrayOf(std::vector<T, A>&& values) {
  using TVector = std::vector<T, A>;
  // The move hands over the vector's buffer without touching its elements; the heap object gives
  // that buffer an owner that outlives this call.
  auto* owned = new TVector(std::move(values));
  // The capsule deletes the vector once the last array that refers to it is gone.
  py::capsule free(owned, [](void* p) { delete static_cast<TVector*>(p); });
  return py::array_t<T>(static_cast<py::ssize_t>(owned->size()), owned->data(), free);
}

// A table larger than the machine's memory is refused before the sweep starts, as the
// program refuses a CSV larger than the free space of its disk.
void CheckTableFits(const TBatchOptions& options) {
  // Counts 8 bytes a field, the size of an int64_t or a double; a status code takes less, so this
  // is an estimate.
  const std::uint64_t bytes = ExpectedRows(options) * CsvColumns(options).size() * 8;
  const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGE_SIZE);
  // sysconf gives -1 for a value it cannot tell, and the test is then skipped.
  if (pages <= 0 || pageSize <= 0) return;
  const auto memory = static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
  if (bytes > memory) {
    PyErr_SetString(PyExc_MemoryError,
                    ("the sweep's table would take about " + std::to_string(bytes >> 20) +
                     " MiB, more than this machine's memory (" + std::to_string(memory >> 20) +
                     " MiB): record fewer rows (record=, summary=, aggregate=) or shard it")
                        .c_str());
    // Carries the MemoryError set just above out through C++.
    throw py::error_already_set();
  }
}

py::object Result(std::vector<TArrayColumn>& columns, bool asFrame) {
  // None doubles as the choice of result: if it is still None below, plain NumPy arrays in a dict
  // are returned.
  py::object pandas = py::none();
  if (asFrame) {
    try {
      pandas = py::module_::import("pandas");
    } catch (const py::error_already_set& e) {
      // Only a failed import falls back to the dict; any other error raised while pandas loads
      // goes on to the caller.
      if (!e.matches(PyExc_ImportError)) throw;
    }
  }
  const py::module_ numpy = py::module_::import("numpy");
  py::dict out;
  for (TArrayColumn& c : columns) {
    py::object array;
    switch (c.Type) {
      case TArrayColumn::TType::Integer: {
        // The vectors are moved out, so a set of columns can be turned into a result only once.
        py::array values = ArrayOf(std::move(c.Integers));
        if (!c.Nullable) {
          array = values;
        } else {
          // The mask's bytes are 0 or 1 and NumPy's bool is also one byte, so a view converts them
          // without a copy.
          py::array mask = ArrayOf(std::move(c.Missing)).attr("view")(numpy.attr("bool_"));
          // Both classes read True as missing, so one mask serves either, and the integers need
          // not become floats to hold gaps.
          array = pandas.is_none() ? numpy.attr("ma").attr("MaskedArray")(values, mask)
                                   : pandas.attr("arrays").attr("IntegerArray")(values, mask);
        }
        break;
      }
      case TArrayColumn::TType::Decimal:
        array = ArrayOf(std::move(c.Decimals));
        break;
      case TArrayColumn::TType::Status: {
        py::array codes = ArrayOf(std::move(c.Codes));
        // from_codes takes a code as a position in categories, so their order must match
        // StatusCompliant 0, StatusViolated 1 and StatusCaught 2.
        array = pandas.is_none()
                    ? py::object(codes)
                    : pandas.attr("Categorical")
                          .attr("from_codes")(codes, py::arg("categories") = py::make_tuple(
                                                         "compliant", "violated", "caught"));
        break;
      }
      case TArrayColumn::TType::Text:
        array = numpy.attr("array")(py::cast(c.Texts));
        break;
    }
    // A dict keeps insertion order, so the result's columns stand in the order of the vector.
    out[py::str(c.Name)] = array;
  }
  if (pandas.is_none()) return out;
  // copy=False asks pandas to use the arrays as they are instead of duplicating the table.
  return pandas.attr("DataFrame")(out, py::arg("copy") = false);
}

void ChooseKernelOnce() {
  static std::once_flag once;
  static std::string failure;
  // The exception is caught inside, so call_once counts the choice as made and later calls do not
  // repeat it. The kept message is raised again on each call; changing the environment variable
  // afterwards has no effect.
  std::call_once(once, [] {
    try {
      SetActiveKernel(ChooseKernel(std::getenv("DETERRENCE_KERNEL")));
    } catch (const std::invalid_argument& e) {
      failure = e.what();
    }
  });
  if (!failure.empty()) throw py::value_error(failure);
}

py::object Sweep(const py::dict& given, const py::object& design, const py::object& names,
                 bool asFrame) {
  ChooseKernelOnce();
  std::vector<std::string> args = Arguments(given);
  const bool designText = py::isinstance<py::str>(design);
  // A textual design such as "lhs:100" goes through the parser; one given as columns can only be
  // attached once the options exist.
  if (designText) args.insert(args.end(), {"--design", design.cast<std::string>()});
  TBatchOptions options;
  try {
    options = ParseOptions(args);
    if (!design.is_none() && !designText) {
      // Inside the try, so a TOptionError about the design also reaches Python as ValueError.
      AttachDesign(options, DesignOfColumns(design, names), "design=");
    }
  } catch (const TOptionError& e) {
    throw py::value_error(e.what());
  }
  // hardware_concurrency() may return 0 when the count is unknown; max turns that into one thread.
  const int threads = options.Threads > 0
                          ? options.Threads
                          : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  std::atomic<bool> stop{false};

  if (!options.Sensitivity.empty()) {
    TBatchOptions engineOptions = options;
    // With Sensitivity cleared, the engine plays an ordinary sweep into the collector, and the
    // indices are computed from its means afterwards.
    engineOptions.Sensitivity.clear();
    TOutcomeCollector outcomes(options.Sensitivity, TSweep(options).Configs(),
                               static_cast<std::uint64_t>(options.Repeats));
    std::vector<TSobolIndices> indices;
    // Needs options.Design to be set, and refers into options, which outlives the work.
    const TDesign& d = *options.Design;
    RunReleased(
        [&] {
          RunSweep(engineOptions, threads, outcomes.Sink(), stop, false);
          // A stopped sweep leaves the outcomes incomplete, so no indices are made from them;
          // RunReleased then raises the signal's exception.
          if (stop) return;
          indices = SobolIndices(outcomes.Means(), d.Base, static_cast<int>(d.Settings.size()),
                                 options.Seed.value_or(0));
        },
        stop);
    // The indices pass through their CSV text, so names and types come from SensitivityColumns()
    // and Result can serve this case too.
    TColumnTable table(SensitivityColumns(), indices.size());
    table.Sink().Write(SensitivityCsv(indices, d));
    return Result(table.Columns(), asFrame);
  }

  // Comes before any array is reserved; the sensitivity case has already returned, since its table
  // holds one row per index.
  CheckTableFits(options);
  if (TArrayRecorder::Handles(options)) {
    // Per-run rows and summaries: straight into the arrays on the engine's threads.
    std::unique_ptr<TArrayRecorder> recorder;
    RunReleased(
        [&] {
          // Made on the worker, so the arrays are allocated with the GIL released. The recorder
          // keeps a reference to options, which must outlive it.
          recorder = std::make_unique<TArrayRecorder>(options);
          PlaySweep(options, threads, {recorder.get()}, stop);
        },
        stop);
    // Read only after RunReleased has joined the worker, so nothing writes to the arrays any more.
    return Result(recorder->Columns(), asFrame);
  }
  // The other kinds (cells, aggregates) are read from the CSV rows the engine writes.
  TColumnTable table(CsvColumns(options), ExpectedRows(options));
  // The work runs without the GIL, so it fills plain C++ vectors; Python objects are made in
  // Result.
  RunReleased([&] { RunSweep(options, threads, table.Sink(), stop, false); }, stop);
  return Result(table.Columns(), asFrame);
}

}  // namespace

void BindSweep(py::module_& m) {
  m.def(
      "sweep",
      [](const py::object& min, const py::object& max, const py::object& officers,
         const py::object& caughtChange, const py::object& notCaughtChange,
         const py::object& periods, const py::object& repeats, const py::object& seed,
         const py::object& record, bool aggregate, bool cells, bool summary,
         const py::object& deterredAt, const py::object& threads, const py::object& shard,
         const py::object& design, const py::object& names, const py::object& sensitivity,
         bool asFrame) {
        // Arguments looks these keys up by the names in kValueOptions and kFlagOptions, so a new
        // option needs the same spelling in both places; a key in neither list would be ignored
        // without an error.
        py::dict given;
        given["min"] = min;
        given["max"] = max;
        given["officers"] = officers;
        given["caught_change"] = caughtChange;
        given["not_caught_change"] = notCaughtChange;
        given["periods"] = periods;
        given["repeats"] = repeats;
        given["seed"] = seed;
        given["record"] = record;
        given["aggregate"] = aggregate;
        given["cells"] = cells;
        given["summary"] = summary;
        given["deterred_at"] = deterredAt;
        given["threads"] = threads;
        given["shard"] = shard;
        given["sensitivity"] = sensitivity;
        // design, names and as_frame travel separately, as they may be Python objects with no
        // command-line spelling.
        return Sweep(given, design, names, asFrame);
      },
      py::kw_only(), py::arg("min") = py::none(), py::arg("max") = py::none(),
      py::arg("officers") = py::none(), py::arg("caught_change") = py::none(),
      py::arg("not_caught_change") = py::none(), py::arg("periods") = py::none(),
      py::arg("repeats") = py::none(), py::arg("seed") = py::none(), py::arg("record") = py::none(),
      py::arg("aggregate") = false, py::arg("cells") = false, py::arg("summary") = false,
      py::arg("deterred_at") = py::none(), py::arg("threads") = py::none(),
      py::arg("shard") = py::none(), py::arg("design") = py::none(), py::arg("names") = py::none(),
      py::arg("sensitivity") = py::none(), py::arg("as_frame") = true, SweepDoc());

  m.def(
      "sobol_indices",
      [](const py::array_t<double, py::array::forcecast>& y, std::uint64_t n, int k,
         std::uint32_t seed, int resamples) {
        // For n = 100 and k = 5, y must hold 100 * 7 = 700 values.
        if (y.ndim() != 1 ||
            static_cast<std::uint64_t>(y.shape(0)) != n * static_cast<std::uint64_t>(k + 2)) {
          throw py::value_error(
              "y: give the n * (k + 2) outputs of Saltelli's design in its order");
        }
        if (n < 1 || k < 1 || resamples < 1)
          throw py::value_error("n, k and resamples must be 1 or more");
        std::vector<double> values(y.data(), y.data() + y.shape(0));
        std::vector<TSobolIndices> indices;
        {
          // Only C++ vectors are used in this block, so other Python threads can run during the
          // resampling.
          py::gil_scoped_release release;
          indices = SobolIndices(values, n, k, seed, resamples);
        }
        std::vector<double> columns[6];
        for (const TSobolIndices& s : indices) {
          // The order here must match names below, since both are indexed by c.
          const double row[] = {s.First.Value, s.First.Low, s.First.High,
                                s.Total.Value, s.Total.Low, s.Total.High};
          for (int c = 0; c < 6; ++c) columns[c].push_back(row[c]);
        }
        py::dict out;
        const char* const names[] = {"first_order", "first_order_ci_low", "first_order_ci_high",
                                     "total",       "total_ci_low",       "total_ci_high"};
        // Each vector is moved into its array, which then owns the values.
        for (int c = 0; c < 6; ++c) out[names[c]] = ArrayOf(std::move(columns[c]));
        return out;
      },
      py::arg("y"), py::arg("n"), py::arg("k"), py::kw_only(), py::arg("seed") = 0,
      py::arg("resamples") = 1000,
      "First-order and total Sobol indices of k inputs from the outputs y of Saltelli's design\n"
      "with n base samples (n * (k + 2) values: for each j, f(A_j), f(AB_j^1) .. f(AB_j^k),\n"
      "f(B_j)), as sweep(design=\"sobol:N\") orders its configurations. The first-order index\n"
      "is Saltelli's (2010) estimator, the total index Jansen's; each with a percentile\n"
      "bootstrap 95 % interval over `resamples` resamples of the base samples drawn from\n"
      "`seed`. Returns a dict of arrays of length k: first_order, first_order_ci_low,\n"
      "first_order_ci_high, total, total_ci_low, total_ci_high (NaN where y does not vary).");
}
