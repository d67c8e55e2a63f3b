# Recovery copies of unsaved work, and the real program killed and started again.
ws_qt_test(autosave_test ws_ui Qt6::Test)
target_compile_definitions(autosave_test PRIVATE WS_BINARY="$<TARGET_FILE:wirescape>")
add_dependencies(autosave_test wirescape)
