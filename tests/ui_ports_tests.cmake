# Linking ports from the port picker, and a link drawn with the mouse in the real window.
ws_qt_test(ports_window_test ws_ui Qt6::Test)
