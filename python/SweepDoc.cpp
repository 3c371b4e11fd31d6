// The text of help(deterrence.sweep): what is particular to Python, then deterrence-batch's
// own --help, whose options the keywords are, so that the two never say different things.
#include <string>

#include "Bindings.h"
#include "batch/cli/Options.h"

// Joins a fixed description of the Python keywords, accepted values and returned columns to the
// text UsageText returns, and gives the result as a C string. The joining happens on the first
// call only; later calls return the same pointer. Because the option list is taken from UsageText,
// a changed option shows up here by itself, whereas the signature and the prose above it are plain
// text and have to be edited by hand.
const char* SweepDoc() {
  // A function-local static is initialised once, even if threads make the first call together. The
  // raw literal keeps its line breaks and quotes as typed and ends at the first closing
  // parenthesis followed directly by a double quote, so added prose must not contain that pair.
  static const std::string doc =
      std::string(R"(Runs deterrence-batch's sweep and returns its rows as columns.

sweep(*, min=None, max=None, officers=None, caught_change=None,
      not_caught_change=None, periods=None, repeats=None, seed=None, record=None,
      aggregate=False, cells=False, summary=False, deterred_at=None, threads=None,
      shard=None, design=None, names=None, sensitivity=None, as_frame=True)

Each keyword is the option of the same name below (--caught-change is
caught_change=); None leaves the program's default. A setting takes a number, a
list (or tuple, or NumPy array) of numbers, a Python range (range(0, 21, 5) is
0:20:5), or the command line's own text ("0:20:5", "5,10,20"). record= takes
the command line's text ("0,every:10,last") or a list of its items; shard= takes
"K/N" or a tuple (K, N); aggregate=, cells= and summary= take True or False.
A bad value raises ValueError with the program's own message.

design= takes what --design takes (a file's name, "lhs:N", "sobol:N"), or the
configurations themselves: a pandas DataFrame or a dict of arrays whose column
names are some of min, max, officers, caught_change, not_caught_change, or a
2-D array with names= naming its columns. Rows run in order as a file's would;
values are rounded to whole numbers. A design from any sampling library goes
straight in.

Returns a pandas DataFrame with the program's columns, in its order, one row per
CSV row; or, without pandas or with as_frame=False, a dict of NumPy arrays.
Integer columns are int64, decimals float64 (NaN where the CSV is empty); an
integer column with empty fields (deterred_at, a summary of no periods) is
pandas' nullable Int64 (a NumPy masked array in the dict); status is a
categorical of compliant, violated, caught (in the dict, the codes 0, 1, 2 as
int8: deterrence.COMPLIANT, VIOLATED, CAUGHT). The numbers are the program's
for the same options: integers equal, decimals equal to its printed ones after
rounding.

With sensitivity="OUTCOME" (and design="sobol:N", summary=True) the result is
the table of Sobol indices instead: a row per setting of the design.

The columns are filled in place by the program's engine on its own threads,
with the GIL released; Ctrl+C stops the sweep within a second and raises
KeyboardInterrupt. The output options (-o, --plot, --metadata, --plot-kind,
--band) belong to the command line only.

deterrence-batch --help:

)") + UsageText();
  // The pointer stays valid until static objects are destroyed at exit, since the string is const
  // and never reallocates; callers must not free it.
  return doc.c_str();
}
