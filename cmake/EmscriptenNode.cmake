# Debian's emscripten links by running node scripts (tools/acorn-optimizer.js) that find
# their modules (acorn) only in Debian's node folder. Each link is given that folder, kept in
# the cache, so that the build folder builds however it is built (cmake --build, ninja) with
# nothing set in the environment.
set(DETERRENCE_NODE_MODULES /usr/share/nodejs
    CACHE PATH "The node modules em++ runs its linker's scripts with (Debian: /usr/share/nodejs)")
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=${DETERRENCE_NODE_MODULES})
