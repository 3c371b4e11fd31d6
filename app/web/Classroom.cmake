# The classroom page around the window: the program's side (the facts, the history and its
# chart, the settings from the address) and the page's script and style sheet beside
# index.html. Included from app/CMakeLists.txt for the browser build.
#
# The history's rows and chart are deterrence-batch's own formatting and plot; the rest of
# deterrence-batch (its threads) is not built for the browser.
add_library(deterrence_page OBJECT web/PeriodHistory.cpp web/PageBridge.cpp
            ${PROJECT_SOURCE_DIR}/batch/Plot.cpp)
target_link_libraries(deterrence_page PUBLIC ui model)
target_include_directories(deterrence_page PRIVATE ${PROJECT_SOURCE_DIR})
deterrence_warnings(deterrence_page)

# deterrence_classroom_page(<target> <folder>): the page's script and style sheet in <folder>,
# and the program side linked into <target> (as objects: nothing in the program calls the
# functions the page calls, which an archive would leave out).
function(deterrence_classroom_page target folder)
  target_link_libraries(${target} PRIVATE deterrence_page)
  foreach(file classroom.js classroom.css)
    configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/${file} ${folder}/${file} COPYONLY)
  endforeach()
endfunction()
