# The template dock, the device dialogs with "Edit Device", and the legend, driven offscreen.
ws_qt_test(ui_dialogs_test ws_ui Qt6::Test)
