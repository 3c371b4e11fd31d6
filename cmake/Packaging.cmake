# How the program is packaged with CPack: the program's identity shared by the desktop entry,
# the AppStream entry and the packages; the Debian files installed beside the program; the
# Debian package (`cpack -G DEB` in a release build folder), or on Windows the zip.

include(GNUInstallDirs)

# One name for the desktop entry, the AppStream entry and its launchable; the addresses are
# those of the project's public repository.
set(DETERRENCE_APP_ID io.github.deterrence.Deterrence)
set(DETERRENCE_HOMEPAGE https://github.com/deterrence/deterrence)
set(DETERRENCE_SCREENSHOT_URL
    https://raw.githubusercontent.com/deterrence/deterrence/main/docs/screenshot.png)
# The release that the package and the AppStream entry describe; bump with project(VERSION).
set(DETERRENCE_RELEASE_DATE 2026-12-15)
set(DETERRENCE_RELEASE_DATE_RFC2822 "Tue, 15 Dec 2026 12:00:00 +0000")
set(DETERRENCE_MAINTAINER
    "Deterrence maintainers <maintainers@users.noreply.c-seed-3ff40c15.example>")

set(CPACK_PACKAGE_NAME deterrence)
set(CPACK_PACKAGE_VENDOR "The Deterrence developers")
set(CPACK_PACKAGE_CONTACT "${DETERRENCE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "simulation of how probation officers deter violations")
# Debian's long description: lines of at most 80 characters, each indented by dpkg.
set(CPACK_PACKAGE_DESCRIPTION
    "A small desktop simulation of how a limited number of probation officers deter
violations among 100 probationers laid out on a 10 x 10 board. Each period,
every probationer either complies or violates; the officers sanction the first
violators until they are used up. A sanction lowers the violator's probability
for later periods, while a violation that goes unsanctioned raises it. The
board shows each probationer's probability as a shade of red and marks who got
away and who was caught. The package also holds deterrence-batch, which plays
the model without a window over sweeps of settings and repeats, reproducibly
from a seed, and writes CSV and SVG charts, and deterrence-hub, which serves
the classroom page to a class and gathers every student's periods on the
teacher's screen.")
set(CPACK_PACKAGE_HOMEPAGE_URL ${DETERRENCE_HOMEPAGE})

if(WIN32)
  # The Windows download (`cpack -G ZIP` in the windows build folder): Deterrence.exe,
  # deterrence-batch.exe, a short readme and the licence at the top of one zip, nothing else
  # needed. The texts have Windows' line ends, for Notepad.
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME Deterrence-${PROJECT_VERSION}-windows-x64)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/README.txt
                 ${PROJECT_BINARY_DIR}/packaging/README.txt @ONLY NEWLINE_STYLE CRLF)
  configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_BINARY_DIR}/packaging/LICENSE.txt
                 @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${PROJECT_BINARY_DIR}/packaging/README.txt
                ${PROJECT_BINARY_DIR}/packaging/LICENSE.txt DESTINATION .)
  # The executable is stripped when linked (the windows preset): the zip holds the very
  # file the tests under Wine ran.
elseif(EMSCRIPTEN)
  # The web download (`cpack` in the web build folder): the page's files at the top of one
  # zip, to unpack into any folder a static web server publishes.
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME Deterrence-${PROJECT_VERSION}-web)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
elseif(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  set(CPACK_GENERATOR DEB)
  set(CPACK_STRIP_FILES ON)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION education)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${DETERRENCE_HOMEPAGE})
  # The libraries the binary links (Qt, the C++ runtime) become Depends, with versions.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # Tahoma (fonts-wine) is a Recommends, not a Depends: the program works in full without
  # it, only its labels are drawn in a fallback font whose widths differ from the layout's;
  # apt installs Recommends by default, so a normal install looks as designed. The Wayland
  # platform plugin gives a native window on Wayland; without it Qt uses XWayland.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-wine, qt6-wayland")
  # Directories in the package are 0755 whatever the umask of the one who builds it.
  set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
      OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

  # What Debian asks of every package beside the program: the copyright file, a changelog
  # and a manual page, the last two compressed without a time stamp.
  set(debian_source ${PROJECT_SOURCE_DIR}/packaging/debian)
  set(debian_output ${PROJECT_BINARY_DIR}/packaging)
  configure_file(${debian_source}/changelog.in ${debian_output}/changelog @ONLY)
  configure_file(${debian_source}/Deterrence.1.in ${debian_output}/Deterrence.1 @ONLY)
  configure_file(${debian_source}/deterrence-batch.1.in ${debian_output}/deterrence-batch.1 @ONLY)
  configure_file(${debian_source}/deterrence-hub.1.in ${debian_output}/deterrence-hub.1 @ONLY)
  foreach(file changelog Deterrence.1 deterrence-batch.1 deterrence-hub.1)
    add_custom_command(
      OUTPUT ${debian_output}/${file}.gz
      COMMAND gzip -9 -n -c ${debian_output}/${file} > ${debian_output}/${file}.gz
      DEPENDS ${debian_output}/${file}
      VERBATIM)
  endforeach()
  add_custom_target(debian_docs ALL
    DEPENDS ${debian_output}/changelog.gz ${debian_output}/Deterrence.1.gz
            ${debian_output}/deterrence-batch.1.gz ${debian_output}/deterrence-hub.1.gz)
  install(FILES ${debian_source}/copyright ${debian_output}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${CPACK_PACKAGE_NAME})
  install(FILES ${debian_output}/Deterrence.1.gz ${debian_output}/deterrence-batch.1.gz
                ${debian_output}/deterrence-hub.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

include(CPack)
