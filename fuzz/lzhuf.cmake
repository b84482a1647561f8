brevora_fuzz(lzhuf msgbase)
# The coder is held to the plain one that its bench times.
target_include_directories(fuzz_lzhuf PRIVATE ${PROJECT_SOURCE_DIR}/bench)
