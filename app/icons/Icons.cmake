# The program's icon: PNGs rendered from the two SVGs at build time, installed into the
# hicolor theme, embedded in the Qt executable, and a Windows .ico built from the same PNGs.
# Included from app/CMakeLists.txt, so the rules live in the directory of the executable.
#
# Sets DETERRENCE_ICON_PNGS (the rendered files) and DETERRENCE_ICO (the .ico, built by the
# target deterrence_ico: part of ALL on Windows, on demand elsewhere).
#
# The tools are needed only when a target that renders the icon is built: without them the
# rest configures and builds, and the rendering fails saying what to install.

# deterrence_tool_or_failure(<variable> <program> <Debian package>): the program's path, or a
# command that fails naming the package.
function(deterrence_tool_or_failure variable program package)
  find_program(${variable} NAMES ${program} ${ARGN})
  if(NOT ${variable})
    set(${variable} ${CMAKE_COMMAND} -E echo "${program} is missing (Debian: ${package})"
        COMMAND ${CMAKE_COMMAND} -E false PARENT_SCOPE)
  endif()
endfunction()

deterrence_tool_or_failure(RSVG_CONVERT rsvg-convert librsvg2-bin)

set(icon_source ${CMAKE_CURRENT_LIST_DIR})
set(icon_output ${CMAKE_CURRENT_BINARY_DIR}/icons)
set(DETERRENCE_ICON_PNGS)
foreach(size 16 32 48 64 128 256)
  # The small sizes come from the drawing made for 16 pixels (32 is exactly twice it);
  # 48 and up from the large one, which has 1-pixel outlines at 48.
  if(size LESS 48)
    set(svg ${icon_source}/deterrence-16.svg)
  else()
    set(svg ${icon_source}/deterrence.svg)
  endif()
  set(png ${icon_output}/${size}/deterrence.png)
  add_custom_command(
    OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${icon_output}/${size}
    COMMAND ${RSVG_CONVERT} --width ${size} --height ${size} --output ${png} ${svg}
    DEPENDS ${svg}
    COMMENT "Rendering the ${size}-pixel icon"
    VERBATIM)
  list(APPEND DETERRENCE_ICON_PNGS ${png})
  if(NOT WIN32)  # Windows takes its icon from inside the executable
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endif()
endforeach()
add_custom_target(deterrence_icon_pngs ALL DEPENDS ${DETERRENCE_ICON_PNGS})
if(NOT WIN32)
  install(FILES ${icon_source}/deterrence.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endif()

# The Windows executable's icon resource, every size in one file (ImageMagick).
set(DETERRENCE_ICO ${icon_output}/deterrence.ico)
deterrence_tool_or_failure(IMAGEMAGICK_CONVERT convert imagemagick magick)
add_custom_command(
  OUTPUT ${DETERRENCE_ICO}
  COMMAND ${IMAGEMAGICK_CONVERT} ${DETERRENCE_ICON_PNGS} ${DETERRENCE_ICO}
  DEPENDS ${DETERRENCE_ICON_PNGS}
  COMMENT "Building deterrence.ico"
  VERBATIM)
if(WIN32)
  add_custom_target(deterrence_ico ALL DEPENDS ${DETERRENCE_ICO})
else()
  add_custom_target(deterrence_ico DEPENDS ${DETERRENCE_ICO})
endif()
