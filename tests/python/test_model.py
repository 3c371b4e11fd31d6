"""deterrence.Model against the C++ model: the same clicks give the numbers the window shows
(deterrence-batch's first run without a seed starts where the window starts)."""
import numpy as np
import pytest

import deterrence

STATUS = {"compliant": deterrence.COMPLIANT, "violated": deterrence.VIOLATED,
          "caught": deterrence.CAUGHT}


def board_from_cells(rows, period):
    """The 10 x 10 probabilities and statuses of run 0 after `period` from --cells rows."""
    prob = np.zeros(100, dtype=np.int32)
    status = np.zeros(100, dtype=np.int32)
    seen = 0
    for row in rows:
        if row[0] == "0" and int(row[7]) == period:
            k = int(row[8])
            status[k] = STATUS[row[9]]
            prob[k] = int(row[10])
            seen += 1
    assert seen == 100
    return prob.reshape(10, 10), status.reshape(10, 10)


# (min, max, officers, caught_change, not_caught_change, periods): the window's defaults,
# wide and negative ranges, no officers, more officers than probationers, changes that take
# probabilities out of 0..100.
CLICKS = [
    (5, 95, 5, 10, 5, 10),
    (0, 100, 0, 10, 5, 6),
    (-20, 130, 3, 40, 35, 8),
    (50, 50, 200, 1, 1, 4),
    (10, 90, 20, -15, -7, 12),
]


@pytest.mark.parametrize("clicks", CLICKS, ids=lambda c: "min%d-max%d-off%d-cc%d-ncc%d-p%d" % c)
def test_reset_then_runs_equal_the_first_batch_run(run_batch, clicks):
    low, high, officers, cc, ncc, periods = clicks
    _, rows = run_batch("--cells", "--record", "0,all", "--min", low, "--max", high,
                        "--officers", officers, "--caught-change", cc,
                        "--not-caught-change", ncc, "--periods", periods)
    model = deterrence.Model()
    model.reset(low, high)
    for period in range(periods + 1):
        if period > 0:
            model.run(officers, cc, ncc)
        prob, status = board_from_cells(rows, period)
        np.testing.assert_array_equal(model.probabilities, prob, err_msg="period %d" % period)
        np.testing.assert_array_equal(model.status, status, err_msg="period %d" % period)


def test_a_second_model_starts_from_the_same_state():
    first, second = deterrence.Model(), deterrence.Model()
    for model in (first, second):
        model.reset(5, 95)
        model.run(5, 10, 5)
    np.testing.assert_array_equal(first.probabilities, second.probabilities)
    # A later reset continues the same source: it draws a board different from the first.
    before = first.probabilities.copy()
    first.reset(5, 95)
    assert not np.array_equal(first.probabilities, before)


def test_views_are_read_only_live_and_keep_the_model_alive():
    model = deterrence.Model()
    # Before the first Reset the board is empty, as the window's.
    assert model.probabilities.shape == (10, 10) and model.probabilities.dtype == np.int32
    assert not model.probabilities.any() and not model.status.any()
    view = model.probabilities
    with pytest.raises(ValueError):
        view[0, 0] = 1
    with pytest.raises(ValueError):
        model.status[:] = 0
    model.reset(5, 95)
    assert view.any()  # a view, not a copy: it shows the Reset
    status = model.status
    del model
    assert view.min() >= 5 and view.max() <= 95
    assert status.sum() == 0


def test_bad_arguments_raise_type_error():
    model = deterrence.Model()
    with pytest.raises(TypeError):
        model.reset(5, 2**31)  # beyond the window's 32-bit settings
    with pytest.raises(TypeError):
        model.run("5")
