# NetBox device-type import: the mapping and bad files, then the menu actions on the real window.
ws_test(netbox_import_test ws_templates)
ws_qt_test(netbox_window_test ws_ui Qt6::Test)
