# The browser build's static page. Included from app/CMakeLists.txt.
#
# deterrence_web_page(<target> <folder>): puts the program <target> (its .js and .wasm) in
# <folder> with index.html, the Tahoma web font (Debian's fonts-wine, the one the Linux build
# uses), the icon as favicon and at the sizes a web app manifest asks for, the manifest, and
# a service worker that keeps all of them for offline use, and deterrence-batch for the
# page's experiments. Any static web server serves the
# folder as it is. Beside them: <target>.html, the same page in one file that runs when opened
# from a disk (single-file.mjs), and the licences (the program's, and the font's notice and
# licence).

find_program(RSVG_CONVERT rsvg-convert REQUIRED)  # Debian: librsvg2-bin
find_file(DETERRENCE_TAHOMA tahoma.ttf PATHS /usr/share/wine/fonts /usr/share/fonts/truetype/wine
          REQUIRED NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)  # Debian: fonts-wine
# The font's notice is taken from its package's copyright file, its licence from Debian's
# common licences.
find_file(DETERRENCE_TAHOMA_COPYRIGHT copyright PATHS /usr/share/doc/fonts-wine
          REQUIRED NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
find_file(DETERRENCE_LGPL_2_1 LGPL-2.1 PATHS /usr/share/common-licenses
          REQUIRED NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
find_program(DETERRENCE_NODE node REQUIRED NO_CMAKE_FIND_ROOT_PATH)

function(deterrence_web_page target folder)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${folder})
  # The smaller of emscripten's allocators: the page allocates little, and downloads less.
  target_link_options(${target} PRIVATE -sMALLOC=emmalloc)
  set(PAGE_PROGRAM ${target})
  foreach(file index.html page-start.js manifest.webmanifest service-worker.js)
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
  # deterrence-batch, which the page's experiments run in a Web Worker (batch/web/).
  # Its build on threads, for a page served cross-origin isolated, with the script of its
  # threads' workers.
  set(batch $<TARGET_FILE_DIR:deterrence-batch>/deterrence-batch)
  set(batch_files ${folder}/deterrence-batch.js ${folder}/deterrence-batch.wasm
      ${folder}/deterrence-batch-threads.js ${folder}/deterrence-batch-threads.wasm
      ${folder}/deterrence-batch-threads.worker.js)
  add_custom_command(
    OUTPUT ${batch_files}
    COMMAND ${CMAKE_COMMAND} -E copy ${batch}.js ${batch}.wasm ${batch}-threads.js
            ${batch}-threads.wasm ${batch}-threads.worker.js ${folder}
    DEPENDS deterrence-batch deterrence-batch-threads
    COMMENT "deterrence-batch on ${target}'s page"
    VERBATIM)
  set(here ${CMAKE_CURRENT_FUNCTION_LIST_DIR})
  set(licences ${folder}/LICENSE.txt ${folder}/tahoma-NOTICE.txt ${folder}/LGPL-2.1.txt)
  add_custom_command(
    OUTPUT ${licences}
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/LICENSE ${folder}/LICENSE.txt
    COMMAND ${CMAKE_COMMAND} -E copy ${DETERRENCE_LGPL_2_1} ${folder}/LGPL-2.1.txt
    COMMAND ${CMAKE_COMMAND} -DCOPYRIGHT=${DETERRENCE_TAHOMA_COPYRIGHT}
            -DOUTPUT=${folder}/tahoma-NOTICE.txt -P ${here}/FontNotice.cmake
    DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE ${DETERRENCE_LGPL_2_1} ${DETERRENCE_TAHOMA_COPYRIGHT}
            ${here}/FontNotice.cmake
    COMMENT "The licences of ${target}'s page"
    VERBATIM)
  # The single file holds whatever the page uses: it is made again when any of the page's
  # sources changes.
  file(GLOB page_sources CONFIGURE_DEPENDS ${here}/*)
  add_custom_command(
    OUTPUT ${folder}/${target}.html
    COMMAND ${DETERRENCE_NODE} ${here}/single-file.mjs ${folder} ${folder}/${target}.html
            ${licences}
    DEPENDS ${target} ${page_sources} ${folder}/tahoma.ttf ${folder}/deterrence.svg ${licences}
            ${batch_files}
    COMMENT "${target}'s page in one file"
    VERBATIM)
  add_custom_target(${target}_page ALL
    DEPENDS ${folder}/tahoma.ttf ${folder}/deterrence.svg ${folder}/icon-192.png
            ${folder}/icon-512.png ${licences} ${folder}/${target}.html
            ${batch_files})
endfunction()
