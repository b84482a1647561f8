brevora_bench(lzhuf msgbase)
# One sample is built from a message text of the test vectors.
target_compile_definitions(bench_lzhuf PRIVATE BREVORA_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data")
