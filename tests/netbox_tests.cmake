# NetBox device-type import: the mapping and bad files, then the menu actions on the real window.
ws_test(netbox_import_test ws_templates)
