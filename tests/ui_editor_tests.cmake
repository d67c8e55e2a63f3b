# The template editor: its table, validation and apply, driven offscreen on real widgets and the
# real window.
ws_qt_test(template_editor_test ws_ui Qt6::Test)
