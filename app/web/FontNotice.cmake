# Writes the notice of the Tahoma font the page ships, from Debian's copyright file of the
# package the font comes from (its "Files: *" paragraph and its LGPL-2.1+ licence paragraph).
# cmake -DCOPYRIGHT=<debian copyright file> -DOUTPUT=<notice file> -P FontNotice.cmake
file(READ ${COPYRIGHT} copyright)
string(REPLACE "\r\n" "\n" copyright "${copyright}")
# Paragraphs are separated by blank lines; a list of them needs the ';' in the text kept.
string(REPLACE ";" "\\;" copyright "${copyright}")
string(REGEX REPLACE "\n[ \t]*\n" ";" paragraphs "${copyright}")
set(files "")
set(licence "")
foreach(paragraph IN LISTS paragraphs)
  string(STRIP "${paragraph}" paragraph)
  if(paragraph MATCHES "^Files: \\*\n")
    set(files "${paragraph}")
  elseif(paragraph MATCHES "^License: LGPL-2\\.1\\+\n")
    set(licence "${paragraph}")
  endif()
endforeach()
if(NOT files OR NOT licence)
  message(FATAL_ERROR "${COPYRIGHT} has no \"Files: *\" paragraph or no LGPL-2.1+ licence")
endif()
file(WRITE ${OUTPUT} "The Tahoma font (tahoma.ttf)

The file tahoma.ttf is Wine's Tahoma font, as Debian's package fonts-wine ships it. It is
not part of Deterrence and not under Deterrence's licence: it is free software under the
GNU Lesser General Public License, version 2.1 or (at your option) any later version,
whose full text is in LGPL-2.1.txt beside this file. The font names its authors:
\"Copyright (c) 2004 Larry Snyder, Based on Bitstream Vera Sans Copyright (c) 2003 by
Bitstream, Inc.\" Its source (fonts/tahoma.sfd) is part of Wine's source, from
https://www.winehq.org and Debian's source package wine.

From Debian's copyright file of fonts-wine:

${files}

${licence}
")
