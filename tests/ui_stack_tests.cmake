# The port-channel and stacking dialogs, driven offscreen on real widgets and the real window.
ws_qt_test(port_channel_test ws_ui Qt6::Test)
ws_qt_test(stacking_test ws_ui Qt6::Test)
ws_qt_test(stacking_window_test ws_ui Qt6::Test)
