# The designer's tools. The balancing report on three levels: the bot plays each at skills 0, 0.5
# and 1 over ten seeds; the run fails when a design rule breaks there (hands-off at most 40 % of the
# best line, the middle skill in between, no more than 60 % of the cups lost on the best line, 25
# to 40 seconds, something to steer for every 3 seconds). A level's preview is written.
if(TARGET tumbler-balance)
  add_test(NAME release_balance_three_levels
           COMMAND tumbler-balance --levels 3,10,17 --seeds 10 --jobs 2 --check
                   --out ${CMAKE_BINARY_DIR}/test-data/balance)
  set_tests_properties(release_balance_three_levels PROPERTIES LABELS release)
endif()
if(TARGET tumbler-preview)
  add_test(NAME release_preview_level COMMAND tumbler-preview 12 --out ${CMAKE_BINARY_DIR}/test-data/preview12.png)
  add_test(NAME release_preview_bad_level COMMAND tumbler-preview 99)
  set_tests_properties(release_preview_bad_level PROPERTIES WILL_FAIL TRUE)
  set_tests_properties(release_preview_level release_preview_bad_level PROPERTIES LABELS release)
endif()
