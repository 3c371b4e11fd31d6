# deterrence-batch for the page: the same program, built to run in a Web Worker that the
# page starts (app/web/experiments.js, and app/web/classroom.js for the history's chart).
# pre.js answers the page's messages: it checks a command line, runs it with its files in
# memory, and hands the files back; it draws the history's chart. The page gives
# it the compiled WebAssembly, so that the same code runs from a served folder and from the
# single file. Included from batch/CMakeLists.txt in the browser build; the page's folder
# takes deterrence-batch.js and .wasm, and deterrence-batch-threads.js, .wasm and .worker.js
# (app/web/Web.cmake).
target_sources(deterrence-batch PRIVATE web/ExperimentCheck.cpp web/HistoryChart.cpp)
target_include_directories(deterrence-batch PRIVATE ${PROJECT_SOURCE_DIR})
set(here ${CMAKE_CURRENT_LIST_DIR})
target_link_options(deterrence-batch PRIVATE
  -sENVIRONMENT=worker
  -sINVOKE_RUN=0
  -sEXIT_RUNTIME=0
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free,_ExperimentCheck,_HistoryChart
  -sEXPORTED_RUNTIME_METHODS=callMain
  # A sweep's text is bounded in memory (the engine's chunks); its CSV is kept outside it,
  # in the worker's in-memory file system.
  -sMAXIMUM_MEMORY=1GB
  --pre-js ${here}/pre.js)
set_property(TARGET deterrence-batch APPEND PROPERTY LINK_DEPENDS ${here}/pre.js)

# The same program on threads, for a page the browser lets share memory between workers
# (served cross-origin isolated): the engine's worker threads are Web Workers of their own,
# one for each of the processor's cores but the program's own. Every library it links is
# compiled again for shared memory, and with emscripten's exceptions in JavaScript: Chromium
# ends the whole page when WebAssembly's own exceptions are thrown in a program on threads.
deterrence_library_copy(deterrence_batch_threads_libraries batch batch_kernel batch_columns model
  vcl_sysutils)
target_compile_options(deterrence_batch_threads_libraries PRIVATE -pthread)
deterrence_use_js_exceptions(deterrence_batch_threads_libraries)
add_executable(deterrence-batch-threads main.cpp web/ExperimentCheck.cpp web/HistoryChart.cpp)
target_link_libraries(deterrence-batch-threads PRIVATE deterrence_batch_threads_libraries)
target_include_directories(deterrence-batch-threads PRIVATE ${PROJECT_SOURCE_DIR})
target_compile_definitions(deterrence-batch-threads PRIVATE DETERRENCE_VERSION="${PROJECT_VERSION}")
target_compile_options(deterrence-batch-threads PRIVATE -pthread)
get_target_property(options deterrence-batch LINK_OPTIONS)
target_link_options(deterrence-batch-threads PRIVATE ${options} -pthread
  -sPTHREAD_POOL_SIZE=navigator.hardwareConcurrency-1
  # With shared memory that grows, emscripten checks its size before each access from
  # JavaScript: a small cost here, where the CSV is written in blocks of a megabyte.
  -Wno-pthreads-mem-growth)
deterrence_use_js_exceptions(deterrence-batch-threads)
set_property(TARGET deterrence-batch-threads APPEND PROPERTY LINK_DEPENDS ${here}/pre.js)
deterrence_warnings(deterrence-batch-threads)
