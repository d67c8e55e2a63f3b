# The bulk port generator: its pure functions and the dialog driven offscreen.
ws_test(bulk_port_test ws_ui Qt6::Test)
