# The classroom page around the window: the program's side (the facts, the history, the
# settings from the address) and the page's script and style sheet beside index.html.
# Included from app/CMakeLists.txt for the browser build.
#
# The history's rows are deterrence-batch's own formatting (batch/output/CsvFormat.h) under
# its own columns (batch/output/Columns.h, the library batch_columns); its chart is drawn by
# deterrence-batch itself in a Web Worker (batch/chart/HistoryPlot.h), so that this program,
# downloaded before the window's first frame, links none of the chart's code: from the
# library, the linker takes only the history's text. The experiment form's defaults, quoting
# and sizes are deterrence-batch's too (web/PageOptions.cpp).
add_library(deterrence_page OBJECT web/PeriodHistory.cpp web/PageBridge.cpp web/PageOptions.cpp)
target_link_libraries(deterrence_page PUBLIC ui model batch batch_columns)
target_include_directories(deterrence_page PRIVATE ${PROJECT_SOURCE_DIR})
deterrence_warnings(deterrence_page)

# deterrence_classroom_page(<target> <folder>): the page's scripts and style sheet in <folder>,
# and the program side linked into <target> (as objects: nothing in the program calls the
# functions the page calls, which an archive would leave out).
function(deterrence_classroom_page target folder)
  target_link_libraries(${target} PRIVATE deterrence_page)
  foreach(file classroom.js classroom.css experiments.js experiments.html hub-client.js
               hub-client.css)
    configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/${file} ${folder}/${file} COPYONLY)
  endforeach()
endfunction()
