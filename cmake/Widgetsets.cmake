# The widgetset the program runs on (the presets choose it; by default the platform's own),
# one of the folders of vcl/ that builds a widgetset (vcl/<ws>/CMakeLists.txt, one call of
# deterrence_widgetset); and the functions that build a widgetset and set up its tests.
file(GLOB folders LIST_DIRECTORIES true RELATIVE ${PROJECT_SOURCE_DIR}/vcl
     ${PROJECT_SOURCE_DIR}/vcl/*/CMakeLists.txt)
list(TRANSFORM folders REPLACE "/CMakeLists.txt$" "")
set(DETERRENCE_WIDGETSETS ${folders})
if(WIN32)
  set(default_widgetset win32)
elseif(EMSCRIPTEN)
  set(default_widgetset web)
else()
  set(default_widgetset qt)
endif()
set(DETERRENCE_WIDGETSET ${default_widgetset} CACHE STRING
    "The widgetset the program runs on (headless: no program, only the tests)")
set_property(CACHE DETERRENCE_WIDGETSET PROPERTY STRINGS ${DETERRENCE_WIDGETSETS})
if(NOT DETERRENCE_WIDGETSET IN_LIST DETERRENCE_WIDGETSETS)
  list(JOIN DETERRENCE_WIDGETSETS ", " choices)
  message(FATAL_ERROR "DETERRENCE_WIDGETSET is \"${DETERRENCE_WIDGETSET}\"; "
                      "it must be one of: ${choices}")
endif()

# deterrence_widgetset(<ws> <Prefix> [SOURCES <file>...] [LIBRARIES <library>...])
#
# Called in vcl/<ws>/. Builds the library vcl_<ws> there: the units every widgetset has, one for each core
# unit it stands in for (<Prefix>WidgetSet, <Prefix>PeerMap, <Prefix>Controls, <Prefix>Forms,
# <Prefix>StdCtrls, <Prefix>ComCtrls, <Prefix>ExtCtrls, <Prefix>ErrorBox), and the SOURCES
# that only its toolkit needs, linked with the class library's core and LIBRARIES. With the
# test suite, tests/ then sets up its tests (deterrence_widgetset_tests, after GoogleTest).
function(deterrence_widgetset ws prefix)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "SOURCES;LIBRARIES")
  set(sources)
  foreach(unit WidgetSet PeerMap Controls Forms StdCtrls ComCtrls ExtCtrls ErrorBox)
    list(APPEND sources ${prefix}${unit}.cpp)
  endforeach()
  add_library(vcl_${ws} OBJECT ${sources} ${arg_SOURCES})
  target_link_libraries(vcl_${ws} PUBLIC vcl ${arg_LIBRARIES})
  deterrence_warnings(vcl_${ws})
  set_property(GLOBAL APPEND PROPERTY DETERRENCE_BUILT_WIDGETSETS ${ws})
endfunction()

# The tests of every widgetset built, called once by tests/: for the program's widgetset the
# program with one fault in its form description (deterrence_broken_form, from
# DETERRENCE_BROKEN_FORM_SOURCE), to see an error reach main; then tests/vcl/<ws>/, which
# builds the widgetset's conformance suite (deterrence_conformance_suite) and its own tests
# and registers them with ctest in the environments it runs in.
function(deterrence_widgetset_tests)
  get_property(built GLOBAL PROPERTY DETERRENCE_BUILT_WIDGETSETS)
  foreach(ws IN LISTS built)
    if(ws STREQUAL DETERRENCE_WIDGETSET)
      # Its own Unit1Description comes first, so the linker takes none from the ui archive.
      add_executable(deterrence_broken_form ${DETERRENCE_BROKEN_FORM_SOURCE})
      set_target_properties(deterrence_broken_form PROPERTIES WIN32_EXECUTABLE ON)
      target_link_libraries(deterrence_broken_form PRIVATE deterrence_main ui vcl_${ws})
      deterrence_warnings(deterrence_broken_form)
    endif()
    add_subdirectory(vcl/${ws})
  endforeach()
endfunction()
