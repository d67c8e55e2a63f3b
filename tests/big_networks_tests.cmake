# Large and far-flung drawings: the view reaches every item.
ws_qt_test(reach_window_test ws_ui Qt6::Test)
ws_qt_test(level_of_detail_test ws_canvas)
ws_qt_test(overview_cache_test ws_canvas Qt6::Test)
ws_qt_test(long_links_test ws_canvas)
