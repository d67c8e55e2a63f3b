# Drawings cropped to their items (PNG, SVG, PDF), the "Export Drawing" dialog, and the headless
# renderer run as a process.
ws_qt_test(export_drawing_test ws_export ws_ui Qt6::Test)
ws_qt_test(render_cli_test ws_export ws_ui ws_doc)
target_compile_definitions(render_cli_test PRIVATE
  WS_RENDER_BINARY="$<TARGET_FILE:wirescape-render>")
add_dependencies(render_cli_test wirescape-render)
