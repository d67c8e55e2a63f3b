# The fuzz targets' seed corpora, reproducers and pending findings, replayed through the same
# target functions that the libFuzzer programs run.
ws_qt_test(fuzz_replay_test ws_fuzz_targets)
target_compile_definitions(fuzz_replay_test PRIVATE WS_FUZZ_DIR="${PROJECT_SOURCE_DIR}/fuzz")
