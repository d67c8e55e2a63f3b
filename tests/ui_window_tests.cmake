# The main window, built for real with its docks, menus and canvas.
ws_qt_test(main_window_test ws_ui Qt6::Test)
target_compile_definitions(main_window_test PRIVATE WS_BINARY="$<TARGET_FILE:wirescape>")
ws_qt_test(window_state_test ws_ui Qt6::Test)
