# Kill durability: the release game killed with SIGKILL at random moments while it plays and
# writes its stores, 100 times; after every kill both stores load cleanly and the saved level
# never went down. tools/kill-durability.sh runs the long version (1,000 kills).
if(NOT TUMBLER_WEB)
  add_executable(kill_durability ${PROJECT_SOURCE_DIR}/tools/KillDurability.cpp)
  target_link_libraries(kill_durability PRIVATE platform)
  set_target_properties(kill_durability PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
  add_test(NAME release_kill_durability COMMAND kill_durability --game $<TARGET_FILE:tumbler> --rounds 100)
  set_tests_properties(release_kill_durability PROPERTIES LABELS release TIMEOUT 120)
endif()
