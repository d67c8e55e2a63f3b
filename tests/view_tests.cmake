# Test programs of the canvas view: real views driven through their viewports.

ws_qt_test(view_navigation_test ws_canvas Qt6::Test)
ws_qt_test(view_connect_test ws_canvas Qt6::Test)
ws_qt_test(view_edit_test ws_canvas ws_json Qt6::Test)
ws_qt_test(group_test ws_canvas ws_json ws_export Qt6::Test)
ws_qt_test(text_test ws_canvas ws_json Qt6::Test)
