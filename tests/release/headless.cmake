# The release game headless: it starts, reaches the menu and exits cleanly; the bot plays whole
# levels; bad options give a usage line and a non-zero exit.
set(TR_DATA ${CMAKE_BINARY_DIR}/test-data)
add_test(NAME release_headless_smoke COMMAND tumbler --headless --frames 300 --data-dir ${TR_DATA}/smoke)
add_test(NAME release_help COMMAND tumbler --help)
set_tests_properties(release_help PROPERTIES PASS_REGULAR_EXPRESSION "--validate-content")
add_test(NAME release_bad_option COMMAND tumbler --frames many)
set_tests_properties(release_bad_option PROPERTIES WILL_FAIL TRUE)
add_test(NAME release_bad_option_usage COMMAND tumbler --no-such-option)
set_tests_properties(release_bad_option_usage PROPERTIES PASS_REGULAR_EXPRESSION "usage: tumbler")
add_test(NAME release_bad_autoplay COMMAND tumbler --autoplay 0)
set_tests_properties(release_bad_autoplay PROPERTIES WILL_FAIL TRUE)
# A fresh data folder each run, so the bot starts at level 1; exit 0 only when every level was won.
add_test(NAME release_autoplay_fresh COMMAND ${CMAKE_COMMAND} -E rm -rf ${TR_DATA}/autoplay)
set_tests_properties(release_autoplay_fresh PROPERTIES FIXTURES_SETUP autoplay_data)
add_test(NAME release_autoplay_three_levels COMMAND tumbler --headless --autoplay 3 --data-dir ${TR_DATA}/autoplay)
set_tests_properties(release_autoplay_three_levels PROPERTIES FIXTURES_REQUIRED autoplay_data)
add_test(NAME release_validate_content COMMAND tumbler --headless --validate-content)
foreach(t release_autoplay_fresh release_headless_smoke release_help release_bad_option release_bad_option_usage release_bad_autoplay
          release_autoplay_three_levels release_validate_content)
  set_tests_properties(${t} PROPERTIES LABELS release)
endforeach()
