# Debian's hardening for every target on an ELF platform: stack protector, fortified libc
# calls in optimised builds, read-only relocations bound at start-up, and position-independent
# executables. Included before the targets are made, so it reaches all of them.
#
# A Windows build needs none of these flags: its linker turns on ASLR, DEP and high-entropy
# addresses by default, and stack protection there is the toolchain's own choice. Nor does
# WebAssembly: its code is not in memory the program can write, calls and returns cannot be
# redirected, and emscripten's libc has no stack protector guard to link against.

option(DETERRENCE_HARDENING "Build with Debian's hardening flags" ON)
if(NOT DETERRENCE_HARDENING OR WIN32 OR APPLE OR EMSCRIPTEN)
  return()
endif()

include(CheckPIESupported)
check_pie_supported(LANGUAGES CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

add_compile_options(-fstack-protector-strong)
# _FORTIFY_SOURCE needs optimisation to see the sizes it checks; undefine first in case the
# compiler predefines another level. Sanitizer builds leave it out: the fortified wrappers
# would hide calls from AddressSanitizer's own, stricter checks.
if(NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize=")
  add_compile_options(
    "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
endif()
add_link_options(LINKER:-z,relro,-z,now)
