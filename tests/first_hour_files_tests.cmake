# The document and its files in the first hour: the title of a diagram never saved, the modified
# mark across undo and redo, where file dialogs start and the names they offer, and the export
# options kept for the next time.
ws_qt_test(first_hour_files_test ws_ui Qt6::Test)
