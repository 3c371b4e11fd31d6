"""deterrence.sweep against the real deterrence-batch: for a table of options the same rows
(integers equal, decimals equal to the printed ones after rounding), the dtypes that fit,
the program's own messages for bad values, designs from memory, and Ctrl+C."""
import os
import signal
import subprocess
import sys
import textwrap

import numpy as np
import pandas as pd
import pytest

import deterrence

# (keyword arguments, the same options on the command line)
CASES = [
    ({}, []),
    (dict(officers=range(0, 21, 5), periods=3, seed=1),
     ["--officers", "0:20:5", "--periods", "3", "--seed", "1"]),
    (dict(officers="0:20:10", caught_change=[5, 15], repeats=2, seed=7, threads=3),
     ["--officers", "0:20:10", "--caught-change", "5,15", "--repeats", "2", "--seed", "7",
      "--threads", "3"]),
    (dict(min=np.array([0, 30]), max=(60, 95), not_caught_change=range(9, 0, -4), seed=11),
     ["--min", "0,30", "--max", "60,95", "--not-caught-change", "9,5,1", "--seed", "11"]),
    (dict(record="0,every:3,last", periods=7, seed=3),
     ["--record", "0,every:3,last", "--periods", "7", "--seed", "3"]),
    (dict(record=["0", "last"], periods=5, repeats=3, seed=3),
     ["--record", "0,last", "--periods", "5", "--repeats", "3", "--seed", "3"]),
    (dict(aggregate=True, repeats=4, officers=[5, 10], seed=4),
     ["--aggregate", "--repeats", "4", "--officers", "5,10", "--seed", "4"]),
    (dict(aggregate=True, repeats=1, periods=2, seed=4),
     ["--aggregate", "--repeats", "1", "--periods", "2", "--seed", "4"]),
    (dict(summary=True, deterred_at=45, repeats=6, periods=6, seed=2),
     ["--summary", "--deterred-at", "45", "--repeats", "6", "--periods", "6", "--seed", "2"]),
    (dict(summary=True, aggregate=True, deterred_at=50, repeats=5, officers=[0, 30], seed=2),
     ["--summary", "--aggregate", "--deterred-at", "50", "--repeats", "5", "--officers", "0,30",
      "--seed", "2"]),
    (dict(summary=True, periods=0, repeats=2), ["--summary", "--periods", "0", "--repeats", "2"]),
    (dict(cells=True, periods=2, record="0,last", seed=5),
     ["--cells", "--periods", "2", "--record", "0,last", "--seed", "5"]),
    (dict(shard="1/3", repeats=10, seed=9), ["--shard", "1/3", "--repeats", "10", "--seed", "9"]),
    (dict(shard=(2, 3), aggregate=True, repeats=2, officers="1:9", seed=9),
     ["--shard", "2/3", "--aggregate", "--repeats", "2", "--officers", "1:9", "--seed", "9"]),
    (dict(design="lhs:12", officers="0:20", max="50:95", summary=True, seed=3),
     ["--design", "lhs:12", "--officers", "0:20", "--max", "50:95", "--summary", "--seed", "3"]),
    (dict(design="sobol:32", officers="0:20", min="0:30", summary=True, seed=3,
          sensitivity="violated_last"),
     ["--design", "sobol:32", "--officers", "0:20", "--min", "0:30", "--summary", "--seed", "3",
      "--sensitivity", "violated_last"]),
]


def assert_same_table(frame, header, rows):
    assert list(frame.columns) == header
    assert len(frame) == len(rows)
    for c, name in enumerate(header):
        printed = [row[c] for row in rows]
        column = frame[name]
        if isinstance(column.dtype, pd.CategoricalDtype) or column.dtype == object:
            assert [str(v) for v in column] == printed, name
        elif column.dtype.kind == "f":
            for value, text in zip(column.to_numpy(), printed):
                if text == "":
                    assert np.isnan(value), name
                else:
                    decimals = len(text.split(".")[1]) if "." in text else 0
                    assert round(float(value), decimals) == float(text), (name, value, text)
        else:
            got = ["" if v is pd.NA else str(v) for v in column.astype(object)]
            assert got == printed, name


@pytest.mark.parametrize("kwargs,args", CASES, ids=[" ".join(a) or "defaults" for _, a in CASES])
def test_rows_equal_the_batch_program(run_batch, kwargs, args):
    header, rows = run_batch(*args)
    assert_same_table(deterrence.sweep(**kwargs), header, rows)


def test_dtypes_fit_the_columns():
    frame = deterrence.sweep(summary=True, deterred_at=45, repeats=4, periods=5, seed=2)
    assert frame["run"].dtype == np.int64 and frame["officers"].dtype == np.int64
    assert frame["violated_mean"].dtype == np.float64
    assert frame["deterred_at"].dtype == pd.Int64Dtype()  # some runs are never deterred
    cells = deterrence.sweep(cells=True, periods=1)
    assert list(cells["status"].cat.categories) == ["compliant", "violated", "caught"]
    # A column with no empty field stays a plain integer column.
    assert deterrence.sweep(summary=True, periods=3)["violated_last"].dtype == np.int64


def test_dict_of_arrays_without_pandas():
    table = deterrence.sweep(summary=True, deterred_at=45, repeats=4, periods=5, seed=2,
                             as_frame=False)
    frame = deterrence.sweep(summary=True, deterred_at=45, repeats=4, periods=5, seed=2)
    assert isinstance(table, dict) and list(table) == list(frame.columns)
    assert isinstance(table["run"], np.ndarray) and table["run"].dtype == np.int64
    np.testing.assert_array_equal(table["violated_mean"], frame["violated_mean"].to_numpy())
    assert isinstance(table["deterred_at"], np.ma.MaskedArray)
    np.testing.assert_array_equal(table["deterred_at"].mask, frame["deterred_at"].isna())
    cells = deterrence.sweep(cells=True, periods=1, as_frame=False)
    assert cells["status"].dtype == np.int8
    assert set(np.unique(cells["status"])) <= {deterrence.COMPLIANT, deterrence.VIOLATED,
                                               deterrence.CAUGHT}


# (keyword arguments, the same options on the command line): each refused with its message.
BAD = [
    (dict(officers="x"), ["--officers", "x"]),
    (dict(periods=-1), ["--periods", "-1"]),
    (dict(periods=2**40), ["--periods", str(2**40)]),
    (dict(officers=5.5), ["--officers", "5.5"]),
    (dict(officers=True), ["--officers", "True"]),
    (dict(officers=[]), ["--officers", ""]),
    (dict(shard="3/2"), ["--shard", "3/2"]),
    (dict(record="sometimes"), ["--record", "sometimes"]),
    (dict(deterred_at=45), ["--deterred-at", "45"]),
    (dict(cells=True, summary=True), ["--cells", "--summary"]),
    (dict(design="sobol:0", officers="0:3"), ["--design", "sobol:0", "--officers", "0:3"]),
    (dict(sensitivity="violated_last", summary=True), ["--sensitivity", "violated_last",
                                                        "--summary"]),
]


@pytest.mark.parametrize("kwargs,args", BAD, ids=[" ".join(a) for _, a in BAD])
def test_bad_values_raise_the_batch_programs_message(run_batch, kwargs, args):
    done = run_batch(*args, check=False)
    assert done.returncode == 2
    with pytest.raises(ValueError) as raised:
        deterrence.sweep(**kwargs)
    assert "deterrence-batch: " + str(raised.value) + "\n" == done.stderr


def test_an_empty_range_is_refused():
    with pytest.raises(ValueError, match="--officers 'range\\(5, 5\\)': an empty range"):
        deterrence.sweep(officers=range(5, 5))


def test_designs_from_memory_equal_a_design_file(run_batch, tmp_path):
    path = tmp_path / "design.csv"
    path.write_text("officers,max\n3,60\n18,95\n10,70\n")
    header, rows = run_batch("--design", path, "--periods", "3", "--seed", "6")
    officers, high = [3, 18, 10], [60, 95, 70]
    designs = [
        dict(design=pd.DataFrame({"officers": officers, "max": high})),
        dict(design={"officers": np.array(officers), "max": high}),
        dict(design=np.array([[3.2, 59.5], [17.6, 95], [10, 70.4]]), names=["officers", "max"]),
        dict(design=str(path)),
    ]
    for design in designs:
        assert_same_table(deterrence.sweep(periods=3, seed=6, **design), header, rows)


@pytest.mark.parametrize("kwargs,message", [
    (dict(design={"speed": [1, 2]}), "design=: column 1: 'speed' is not a setting"),
    (dict(design=np.zeros((2, 2))), "design=: a 2-D array needs names="),
    (dict(design=np.zeros((2, 2)), names=["officers"]), "design=: 2 columns but 1 names"),
    (dict(design={"officers": [1.0, np.nan]}), "design=: row 2, column 'officers': nan"),
    (dict(design={"officers": [1, 2], "max": [3]}), "column 'max' has 1 values, the first 2"),
    (dict(design={"officers": [1, 2]}, officers=4), "--officers '4': cannot be given with design="),
    (dict(design={"officers": [1, 2]}, max="50,90"), "--max '50,90': takes one value with design="),
])
def test_bad_designs_raise_value_error(kwargs, message):
    with pytest.raises(ValueError) as raised:
        deterrence.sweep(**kwargs)
    assert message in str(raised.value)


def test_sobol_indices_of_any_model():
    # y = 3 x1 + x2 over Saltelli's design of the batch program's sobol:N order.
    n, k = 4096, 2
    rng = np.random.default_rng(1)
    a, b = rng.random((n, k)), rng.random((n, k))
    rows = []
    for j in range(n):
        rows.append(a[j])
        for i in range(k):
            ab = a[j].copy()
            ab[i] = b[j, i]
            rows.append(ab)
        rows.append(b[j])
    x = np.array(rows)
    got = deterrence.sobol_indices(3 * x[:, 0] + x[:, 1], n, k, seed=2)
    # Additive: first-order equal total, 0.9 and 0.1 of the variance; each estimate within
    # its interval.
    for name in ("first_order", "total"):
        np.testing.assert_allclose(got[name], [0.9, 0.1], atol=0.05)
        assert np.all(got[name + "_ci_low"] <= got[name])
        assert np.all(got[name] <= got[name + "_ci_high"])
    with pytest.raises(ValueError):
        deterrence.sobol_indices(np.zeros(10), n, k)


INTERRUPTED = textwrap.dedent("""
    import os, signal, sys, threading
    import deterrence

    def tasks():
        return len(os.listdir("/proc/self/task"))

    before = tasks()

    def interrupt():
        # Python code running while the engine's threads play: the GIL is released.
        while tasks() <= before + 1:
            pass
        os.kill(os.getpid(), signal.SIGINT)

    threading.Thread(target=interrupt, daemon=True).start()
    try:
        # 10^9 periods, a table of 1000 rows: long enough to be stopped.
        deterrence.sweep(repeats=1000, periods=1000000, summary=True, threads=2)
        print("finished")
    except KeyboardInterrupt:
        # The engine's threads are joined: only this one and the finished helper's gone.
        print("interrupted", tasks() - before)
    print(len(deterrence.sweep(repeats=3, summary=True)))
""")


def test_ctrl_c_stops_a_sweep_with_keyboard_interrupt():
    done = subprocess.run([sys.executable, "-c", INTERRUPTED], capture_output=True, text=True,
                          timeout=120, env=dict(os.environ))
    assert done.returncode == 0, done.stderr
    assert done.stdout.split("\n")[:2] == ["interrupted 0", "3"], done.stdout


def test_a_table_larger_than_memory_is_refused_before_the_sweep():
    # 2^31 rows of 13 columns: far beyond this machine's memory.
    with pytest.raises(MemoryError, match="more than this machine's memory"):
        deterrence.sweep(repeats=2**31 - 1, record="last")


def test_help_names_every_keyword_and_the_programs_options():
    doc = deterrence.sweep.__doc__
    for keyword in ("officers=", "caught_change=", "not_caught_change=", "periods=", "repeats=",
                    "seed=", "record=", "aggregate=", "summary=", "deterred_at=", "threads=",
                    "shard=", "design=", "names=", "sensitivity=", "as_frame="):
        assert keyword in doc, keyword
    assert "Usage: deterrence-batch" in doc and "--not-caught-change" in doc
