# Installs the editor as a desktop application (program, menu entry, icon, document type) and
# describes the Debian package CPack makes from that installation.
include(GNUInstallDirs)

install(TARGETS wirescape
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  BUNDLE DESTINATION .)
# The command-line renderer exists only in trees that build it.
if(TARGET wirescape-render)
  install(TARGETS wirescape-render RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(TARGETS wirescape-import RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

set(ws_packaging ${PROJECT_SOURCE_DIR}/packaging)
install(FILES ${ws_packaging}/wirescape.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${ws_packaging}/wirescape-mime.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME wirescape.xml)
# The 512-pixel icon is the program's own; the smaller ones are scaled from it once and kept in
# the tree, so the build needs no image tool.
install(FILES ${PROJECT_SOURCE_DIR}/resources/icon.png
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/512x512/apps RENAME wirescape.png)
foreach(size 256 128 64 48 32)
  install(FILES ${ws_packaging}/icons/wirescape-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME wirescape.png)
endforeach()

set(CPACK_PACKAGE_NAME wirescape)
set(CPACK_PACKAGE_VENDOR "Wirescape")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Network topology diagram editor")
set(CPACK_PACKAGE_DESCRIPTION
  "Wirescape places devices made from port-level templates on a canvas, draws links from port\n"
  "to port, groups switches into stacks and bundles links into port channels. Diagrams are\n"
  "saved as .topox documents and exported as PNG or PDF.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGE_CONTACT "Wirescape developers <wirescape@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt loads its platform plugins at run time, so dpkg-shlibdeps cannot see them: without the
# X11 one the editor starts nowhere on a desktop.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
# Debian's triggers of these packages refresh the file-type and icon caches after install.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "shared-mime-info, hicolor-icon-theme")

include(CPack)
