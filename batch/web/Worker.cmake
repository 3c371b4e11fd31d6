# deterrence-batch for the page: the same program, built to run in a Web Worker that the
# page starts (app/web/experiments.js). pre.js answers the page's messages: it checks a
# command line, runs it with its files in memory, and hands the files back. The page gives
# it the compiled WebAssembly, so that the same code runs from a served folder and from the
# single file. Included from batch/CMakeLists.txt in the browser build; the page's folder
# takes deterrence-batch.js and deterrence-batch.wasm (app/web/Web.cmake).
target_sources(deterrence-batch PRIVATE web/ExperimentCheck.cpp)
target_include_directories(deterrence-batch PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
set(here ${CMAKE_CURRENT_LIST_DIR})
target_link_options(deterrence-batch PRIVATE
  -sENVIRONMENT=worker
  -sINVOKE_RUN=0
  -sEXIT_RUNTIME=0
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free,_ExperimentCheck
  -sEXPORTED_RUNTIME_METHODS=callMain
  # A sweep's text is bounded in memory (the engine's chunks); its CSV is kept outside it,
  # in the worker's in-memory file system.
  -sMAXIMUM_MEMORY=1GB
  --pre-js ${here}/pre.js)
set_property(TARGET deterrence-batch APPEND PROPERTY LINK_DEPENDS ${here}/pre.js)
