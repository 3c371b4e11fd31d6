# Exceptions in the browser build. The class library reports errors with exceptions, which
# emscripten leaves off unless asked. The build uses WebAssembly's own exception
# instructions (-fwasm-exceptions): emscripten's other way, in JavaScript, wraps every call
# that may throw in a call out to JavaScript and back, which made the page's program a fifth
# larger and slower to start.
#
# Asyncify (which lets a test binary wait for the browser's events) cannot rewrite those
# instructions, so a binary built with it, and every library it links, is compiled with the
# JavaScript exceptions instead:
#   deterrence_js_exceptions_copy(<copy> <target>...): one static library <copy> made of the
#     sources of the given libraries, compiled as they are but with JavaScript exceptions;
#   deterrence_use_js_exceptions(<target>): the target itself compiled and linked so.
# The two kinds of object cannot be linked together.
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)

function(deterrence_use_js_exceptions target)
  foreach(property COMPILE_OPTIONS LINK_OPTIONS)
    get_target_property(options ${target} ${property})
    if(NOT options)
      set(options "")
    endif()
    list(REMOVE_ITEM options -fwasm-exceptions)
    list(APPEND options -fexceptions)
    set_property(TARGET ${target} PROPERTY ${property} ${options})
  endforeach()
endfunction()

function(deterrence_js_exceptions_copy copy)
  deterrence_library_copy(${copy} ${ARGN})
  deterrence_use_js_exceptions(${copy})
endfunction()

# deterrence_library_copy(<copy> <target>...): one static library <copy> made of the sources
# of the given libraries, compiled as they are, for a build that needs other flags on all of
# them (the exceptions above; the threads of batch/web/Worker.cmake).
function(deterrence_library_copy copy)
  add_library(${copy} STATIC)
  foreach(target IN LISTS ARGN)
    get_target_property(folder ${target} SOURCE_DIR)
    get_target_property(sources ${target} SOURCES)
    list(TRANSFORM sources PREPEND ${folder}/ REGEX "^[^/]")
    target_sources(${copy} PRIVATE ${sources})
    # What each library and its users see, for all the copy's sources and its users alike
    # (the layers' include rules are checked on the usual build).
    foreach(property INCLUDE_DIRECTORIES INTERFACE_INCLUDE_DIRECTORIES)
      get_target_property(values ${target} ${property})
      if(values)
        target_include_directories(${copy} PUBLIC ${values})
      endif()
    endforeach()
    foreach(property COMPILE_DEFINITIONS COMPILE_FEATURES COMPILE_OPTIONS
                     INTERFACE_COMPILE_DEFINITIONS INTERFACE_COMPILE_FEATURES)
      get_target_property(values ${target} ${property})
      if(values)
        set_property(TARGET ${copy} APPEND PROPERTY ${property} ${values})
      endif()
    endforeach()
    # A library's flags as one string (GoogleTest's own), kept on its own sources.
    get_target_property(flags ${target} COMPILE_FLAGS)
    if(flags)
      set_source_files_properties(${sources} TARGET_DIRECTORY ${copy} PROPERTIES
                                  COMPILE_FLAGS "${flags}")
    endif()
  endforeach()
endfunction()
