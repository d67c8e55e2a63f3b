# Image and PDF export with the window's export handlers, and the project settings dialog.
ws_qt_test(export_test ws_export ws_ui Qt6::Test)
ws_qt_test(project_settings_test ws_ui Qt6::Test)
