# Writes OUTPUT: a C++ file defining std::string_view SYMBOL with the text of INPUT.
# With REPLACE and WITH, the first text is replaced by the second, and must be there.
file(READ "${INPUT}" content)
if(DEFINED REPLACE)
  string(FIND "${content}" "${REPLACE}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${INPUT} does not contain: ${REPLACE}")
  endif()
  string(REPLACE "${REPLACE}" "${WITH}" content "${content}")
endif()
get_filename_component(name "${INPUT}" NAME)
file(WRITE "${OUTPUT}.tmp"
  "// Generated from ${name} at build time; edit that file instead.\n"
  "#include <string_view>\n"
  "extern const std::string_view ${SYMBOL};\n"
  "const std::string_view ${SYMBOL} = R\"embedded(${content})embedded\";\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
