# The template editor: its table, validation and bulk add, driven offscreen on real widgets; and
# applying a template to the diagram, on its own and on the real window with its undo history.
ws_qt_test(template_editor_test ws_ui Qt6::Test)
ws_qt_test(template_apply_test ws_ui Qt6::Test)
