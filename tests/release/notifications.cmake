# The desktop notifications against the freedesktop notification interface on a session bus of
# the test's own (dbus-run-session, with no services to start), served by a small fake daemon
# inside the test. Skipped (exit 77, saying why) where dbus-run-session is missing.
if(NOT TUMBLER_HEADLESS_ONLY AND NOT TUMBLER_WEB)
  find_package(GTest QUIET)
  find_program(DBUS_RUN_SESSION dbus-run-session)
  if(GTest_FOUND)
    add_executable(dbus_notifications_test ${CMAKE_CURRENT_LIST_DIR}/DbusNotificationsTest.cpp)
    target_link_libraries(dbus_notifications_test PRIVATE platform_backends GTest::gtest GTest::gtest_main)
    tumbler_link_platform(dbus_notifications_test)
    set_target_properties(dbus_notifications_test PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
    if(DBUS_RUN_SESSION)
      add_test(NAME release_dbus_notifications
               COMMAND ${DBUS_RUN_SESSION} --config-file=${CMAKE_CURRENT_LIST_DIR}/dbus-session.conf --
                       $<TARGET_FILE:dbus_notifications_test>)
    else()
      add_test(NAME release_dbus_notifications
               COMMAND sh -c "echo 'skipped: dbus-run-session is not installed (apt-get install dbus)'; exit 77")
    endif()
    set_tests_properties(release_dbus_notifications PROPERTIES LABELS release SKIP_RETURN_CODE 77 TIMEOUT 120)
  endif()
endif()
