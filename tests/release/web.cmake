# Browser tests: the web build (build/web, made by `make web`; `make test` makes it too) played
# in headless Chromium through Playwright with real touch events. They skip (exit 77, with a
# message) on machines without Emscripten, Chromium or Node.
set(TUMBLER_WEB_BUILD_DIR ${PROJECT_SOURCE_DIR}/build/web CACHE PATH "The web build the browser tests load")
add_test(NAME release_web_browser COMMAND ${PROJECT_SOURCE_DIR}/web/test/run.sh ${TUMBLER_WEB_BUILD_DIR})
set_tests_properties(release_web_browser PROPERTIES LABELS release SKIP_RETURN_CODE 77 TIMEOUT 900
                     ENVIRONMENT TUMBLER_NATIVE_EXE=$<TARGET_FILE:tumbler>)

# The static server's own checks (no browser needed).
find_program(TUMBLER_NODE node)
if(TUMBLER_NODE)
  add_test(NAME release_web_serve COMMAND ${TUMBLER_NODE} ${PROJECT_SOURCE_DIR}/web/test/serve-test.mjs)
  set_tests_properties(release_web_serve PROPERTIES LABELS release)
endif()
