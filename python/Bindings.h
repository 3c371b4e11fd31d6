// The parts of the module `deterrence`, each adding its classes and functions to it.
#pragma once
#include <pybind11/pybind11.h>

void BindModel(pybind11::module_& m);
void BindSweep(pybind11::module_& m);

// help(deterrence.sweep): the keywords, what comes back, and deterrence-batch's own --help.
const char* SweepDoc();
