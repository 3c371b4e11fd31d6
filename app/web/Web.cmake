# The browser build's static page. Included from app/CMakeLists.txt.
#
# deterrence_web_page(<target> <folder>): puts the program <target> (its .js and .wasm) in
# <folder> with index.html, the Tahoma web font (Debian's fonts-wine, the one the Linux build
# uses), the icon as favicon and at the sizes a web app manifest asks for, the manifest, and
# a service worker that keeps all of them for offline use. Any static web server serves the
# folder as it is.

find_program(RSVG_CONVERT rsvg-convert REQUIRED)  # Debian: librsvg2-bin
find_file(DETERRENCE_TAHOMA tahoma.ttf PATHS /usr/share/wine/fonts /usr/share/fonts/truetype/wine
          REQUIRED NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)  # Debian: fonts-wine

function(deterrence_web_page target folder)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${folder})
  # The smaller of emscripten's allocators: the page allocates little, and downloads less.
  target_link_options(${target} PRIVATE -sMALLOC=emmalloc)
  set(PAGE_PROGRAM ${target})
  foreach(file index.html manifest.webmanifest service-worker.js)
    configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/${file}.in ${folder}/${file} @ONLY)
  endforeach()
  set(svg ${PROJECT_SOURCE_DIR}/app/icons/deterrence.svg)
  add_custom_command(
    OUTPUT ${folder}/tahoma.ttf ${folder}/deterrence.svg ${folder}/icon-192.png
           ${folder}/icon-512.png
    COMMAND ${CMAKE_COMMAND} -E copy ${DETERRENCE_TAHOMA} ${svg} ${folder}
    COMMAND ${RSVG_CONVERT} --width 192 --height 192 --output ${folder}/icon-192.png ${svg}
    COMMAND ${RSVG_CONVERT} --width 512 --height 512 --output ${folder}/icon-512.png ${svg}
    DEPENDS ${DETERRENCE_TAHOMA} ${svg}
    COMMENT "The font and the icons of ${target}'s page"
    VERBATIM)
  add_custom_target(${target}_page ALL
    DEPENDS ${folder}/tahoma.ttf ${folder}/deterrence.svg ${folder}/icon-192.png
            ${folder}/icon-512.png)
endfunction()
