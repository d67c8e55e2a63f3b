# Installs the build into a fresh prefix and checks what a desktop needs from it: the programs,
# the menu entry, the icon at every size the hicolor theme is given, and the document type.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
  RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${rc}")
endif()

set(failures "")

set(programs wirescape wirescape-import)
if(WITH_RENDER)
  list(APPEND programs wirescape-render)
endif()
foreach(program IN LISTS programs)
  if(NOT EXISTS ${PREFIX}/bin/${program})
    list(APPEND failures "bin/${program} is missing")
  endif()
endforeach()
execute_process(COMMAND ${PREFIX}/bin/wirescape --version
  RESULT_VARIABLE rc OUTPUT_VARIABLE version)
if(NOT rc EQUAL 0 OR NOT version STREQUAL "Wirescape 0.1.0\n")
  list(APPEND failures "installed wirescape --version gave ${rc}: ${version}")
endif()

# Each line the menu and the file manager rely on, whole.
file(READ ${PREFIX}/share/applications/wirescape.desktop entry)
set(entry "\n${entry}")
foreach(line "[Desktop Entry]" "Type=Application" "Name=Wirescape"
    "GenericName=Network Diagram Editor" "Exec=wirescape %f" "Icon=wirescape"
    "Categories=Network;Graphics;Qt;" "MimeType=application/x-wirescape-topox;")
  string(FIND "${entry}" "\n${line}\n" at)
  if(at EQUAL -1)
    list(APPEND failures "wirescape.desktop lacks the line ${line}")
  endif()
endforeach()

file(READ ${PREFIX}/share/mime/packages/wirescape.xml mime)
foreach(part "<mime-type type=\"application/x-wirescape-topox\">"
    "<comment>Wirescape network diagram</comment>" "<glob pattern=\"*.topox\"/>"
    "value=\"manifest.json\"")
  string(FIND "${mime}" "${part}" at)
  if(at EQUAL -1)
    list(APPEND failures "wirescape.xml lacks ${part}")
  endif()
endforeach()

# A PNG's width and height are the two big-endian words after the IHDR tag at byte 16.
foreach(size 512 256 128 64 48 32)
  set(icon ${PREFIX}/share/icons/hicolor/${size}x${size}/apps/wirescape.png)
  if(NOT EXISTS ${icon})
    list(APPEND failures "no ${size}-pixel icon")
    continue()
  endif()
  file(READ ${icon} header OFFSET 12 LIMIT 12 HEX)
  math(EXPR want "${size}" OUTPUT_FORMAT HEXADECIMAL)
  string(SUBSTRING "${want}" 2 -1 want)
  string(LENGTH "${want}" digits)
  math(EXPR pad "8 - ${digits}")
  string(REPEAT "0" ${pad} zeros)
  if(NOT header STREQUAL "49484452${zeros}${want}${zeros}${want}")
    list(APPEND failures "${size}-pixel icon has header ${header}")
  endif()
endforeach()

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "install layout:\n  ${text}")
endif()
