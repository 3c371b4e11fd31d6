# deterrence_warnings(<target>...): the project's warning level on its own targets, in the
# form each compiler understands.
function(deterrence_warnings)
  foreach(target IN LISTS ARGN)
    target_compile_options(${target} PRIVATE
      $<IF:$<CXX_COMPILER_ID:MSVC>,/W4,-Wall;-Wextra;-Wpedantic>)
  endforeach()
endfunction()
