# Neighbour import: each reader on small fixtures of its formats, interface-name matching, and
# the merge into a diagram.
function(ws_neighbours_test name)
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${name}.cpp)
    ws_test(${name} ${ARGN})
  endif()
endfunction()
ws_neighbours_test(neighbours_lldpd_test ws_neighbours_lldpd)
ws_neighbours_test(neighbours_cli_test ws_neighbours_cli)
ws_neighbours_test(neighbours_names_test ws_neighbours_names)
ws_test(neighbours_merge_test ws_neighbours)
ws_qt_test(neighbours_window_test ws_ui Qt6::Test)
# The command-line importer as a process.
ws_test(import_command_test ws_doc ws_templates Qt6::Core)
target_compile_definitions(import_command_test PRIVATE
  WS_IMPORT_BINARY="$<TARGET_FILE:wirescape-import>")
add_dependencies(import_command_test wirescape-import)
