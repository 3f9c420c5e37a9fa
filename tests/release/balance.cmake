# The balancing report on three levels: the bot plays each at skills 0, 0.5 and 1 over ten seeds;
# the run fails when a design rule breaks there (hands-off at most 40 % of the best line, the
# middle skill in between, no more than 60 % of the cups lost on the best line, 25 to 40 seconds,
# something to steer for every 3 seconds).
if(TARGET tumbler-balance)
  add_test(NAME release_balance_three_levels
           COMMAND tumbler-balance --levels 3,10,17 --seeds 10 --jobs 2 --check
                   --out ${CMAKE_BINARY_DIR}/test-data/balance)
  set_tests_properties(release_balance_three_levels PROPERTIES LABELS release)
endif()
