# The installed tree: what a package or `cmake --install` puts on a user's machine.
add_test(NAME InstallLayout.ProgramMenuEntryIconsAndFileType
  COMMAND ${CMAKE_COMMAND}
    -DBUILD_DIR=${CMAKE_BINARY_DIR}
    -DPREFIX=${CMAKE_CURRENT_BINARY_DIR}/install-layout
    -DWITH_RENDER=$<TARGET_EXISTS:wirescape-render>
    -P ${CMAKE_CURRENT_SOURCE_DIR}/install_layout.cmake)
