# Debian's hardening for the project's own targets on an ELF platform: stack protector,
# fortified libc calls in optimised builds, read-only relocations bound at start-up, and
# position-independent executables. deterrence_harden_project() puts them on each target the
# project defines (not on third-party code such as GoogleTest built from source).
#
# A Windows build needs none of these flags: its linker turns on ASLR, DEP and high-entropy
# addresses by default, and stack protection there is the toolchain's own choice. Nor does
# WebAssembly: its code is not in memory the program can write, calls and returns cannot be
# redirected, and emscripten's libc has no stack protector guard to link against.

option(DETERRENCE_HARDENING "Build with Debian's hardening flags" ON)

include(CheckCXXSourceCompiles)
include(CheckPIESupported)

# deterrence_hardening(<target>...)
function(deterrence_hardening)
  if(NOT DETERRENCE_HARDENING OR WIN32 OR APPLE OR EMSCRIPTEN)
    return()
  endif()
  # _FORTIFY_SOURCE's wrappers would hide libc calls from AddressSanitizer's own, stricter
  # checks: ask the compiler, with the flags of this build, whether it instruments for it.
  if(NOT DEFINED DETERRENCE_ADDRESS_SANITIZER)
    check_cxx_source_compiles([[
      #if defined(__SANITIZE_ADDRESS__)
      #elif defined(__has_feature)
      #if !__has_feature(address_sanitizer)
      #error no AddressSanitizer
      #endif
      #else
      #error no AddressSanitizer
      #endif
      int main() {}]] DETERRENCE_ADDRESS_SANITIZER)
  endif()
  check_pie_supported(LANGUAGES CXX)
  foreach(target IN LISTS ARGN)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
      continue()
    endif()
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    target_compile_options(${target} PRIVATE -fstack-protector-strong)
    # _FORTIFY_SOURCE needs optimisation to see the sizes it checks; undefine first in case
    # the compiler predefines another level.
    if(NOT DETERRENCE_ADDRESS_SANITIZER)
      target_compile_options(${target} PRIVATE
        "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
    endif()
    if(type MATCHES "EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY")
      target_link_options(${target} PRIVATE LINKER:-z,relro,-z,now)
    endif()
  endforeach()
endfunction()

# deterrence_harden_project(): every target defined in the project's own folders. Called once
# at the end of the top-level CMakeLists.txt, when all of them exist.
function(deterrence_harden_project)
  set(folders ${PROJECT_SOURCE_DIR})
  set(targets)
  while(folders)
    list(POP_FRONT folders folder)
    get_property(own DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    list(APPEND targets ${own})
    get_property(below DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    foreach(sub IN LISTS below)
      cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${sub}" NORMALIZE ours)
      if(ours)  # (GoogleTest's sources, added from /usr/src, are not ours)
        list(APPEND folders ${sub})
      endif()
    endforeach()
  endwhile()
  deterrence_hardening(${targets})
endfunction()
