"""Shared fixtures of the module's tests: the module from the build folder (PYTHONPATH, set by
ctest) and the deterrence-batch binary it is compared with (DETERRENCE_BATCH)."""
import csv
import io
import os
import subprocess

import pytest


@pytest.fixture(scope="session")
def batch_binary():
    path = os.environ.get("DETERRENCE_BATCH")
    if not path:
        pytest.fail("DETERRENCE_BATCH names no deterrence-batch binary (ctest sets it)")
    return path


@pytest.fixture(scope="session")
def run_batch(batch_binary):
    """Runs deterrence-batch with the arguments; returns its CSV as (header, rows of text)."""

    def run(*args, check=True):
        done = subprocess.run([batch_binary, *map(str, args)], capture_output=True, text=True,
                              timeout=300)
        if check and done.returncode != 0:
            raise AssertionError("deterrence-batch %s: %s" % (" ".join(map(str, args)), done.stderr))
        if not check:
            return done
        reader = csv.reader(io.StringIO(done.stdout))
        header = next(reader)
        return header, list(reader)

    return run
