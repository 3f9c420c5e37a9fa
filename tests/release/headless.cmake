# The release game runs headless for a few hundred frames and exits cleanly.
add_test(NAME release_headless_smoke COMMAND tumbler --headless --frames 300 --data-dir ${CMAKE_BINARY_DIR}/test-data/smoke)
set_tests_properties(release_headless_smoke PROPERTIES LABELS release)
