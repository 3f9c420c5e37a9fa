# Render tests: a small scene drawn by the GLES backend in a real window under Xvfb. The
# screenshot must not be blank and must show the sky, the road and a cup where they stand.
# They skip (exit 77, with a message) where xvfb-run is missing or no window can be opened.
if(NOT TUMBLER_HEADLESS_ONLY AND NOT TUMBLER_WEB)
  add_executable(render_scene ${CMAKE_CURRENT_LIST_DIR}/RenderScene.cpp)
  target_link_libraries(render_scene PRIVATE platform_backends platform)
  target_compile_definitions(render_scene PRIVATE TUMBLER_CONTENT_DIR="${PROJECT_SOURCE_DIR}/content")
  set_target_properties(render_scene PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
  # Only Mid smooths edges with the filter pass (Low is cheapest, High has samples). Low and Mid
  # draw through an offscreen target, which must follow the window to its new size and shape.
  set(render_scene_args_1 --edge-filter 0 --resize 720x540)
  set(render_scene_args_2 --edge-filter 1 --resize 720x540)
  set(render_scene_args_3 --edge-filter 0)
  foreach(quality 1 2 3)
    add_test(NAME release_render_scene_q${quality}
             COMMAND ${CMAKE_CURRENT_LIST_DIR}/render_xvfb.sh $<TARGET_FILE:render_scene> --check --quality ${quality}
                     ${render_scene_args_${quality}} --out ${CMAKE_BINARY_DIR}/test-data/render_scene_q${quality}.png)
    set_tests_properties(release_render_scene_q${quality} PROPERTIES LABELS release SKIP_RETURN_CODE 77)
  endforeach()
endif()
