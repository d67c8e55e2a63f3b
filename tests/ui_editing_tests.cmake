# Everyday editing through the real window: shortcuts, Fit, grid, find, duplicate, copy and paste.
ws_qt_test(editing_window_test ws_ui Qt6::Test)
ws_qt_test(drawing_window_test ws_ui Qt6::Test)
