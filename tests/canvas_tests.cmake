# Test programs of the canvas modules. Those that build graphics items need a QApplication,
# which qt_test_main provides in place of gtest_main.

add_library(ws_qt_test_main STATIC qt_test_main.cpp)
target_link_libraries(ws_qt_test_main PUBLIC GTest::gtest Qt6::Widgets)

function(ws_qt_test name)
  add_executable(${name} ${name}.cpp)
  target_link_libraries(${name} PRIVATE ${ARGN} ws_qt_test_main GTest::gtest)
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_definitions(${name} PRIVATE WS_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data")
  gtest_discover_tests(${name}
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    DISCOVERY_TIMEOUT 60)
endfunction()

ws_test(link_routing_test ws_canvas)
ws_qt_test(canvas_items_test ws_canvas)
ws_qt_test(canvas_test ws_canvas)
ws_qt_test(canvas_edit_test ws_canvas Qt6::Test)
