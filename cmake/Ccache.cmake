# Compiles through ccache when it is installed (scripts/setup test installs it), so that a
# second configure or a second checkout of the same tree compiles nothing twice. Paths are
# hashed relative to the source tree, so clones and worktrees share the cache. The
# emscripten build is left alone: em++ is a script that ccache does not know.
find_program(DETERRENCE_CCACHE ccache)
if(DETERRENCE_CCACHE AND NOT EMSCRIPTEN AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(CMAKE_CXX_COMPILER_LAUNCHER
      ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=1
      ${DETERRENCE_CCACHE})
endif()
