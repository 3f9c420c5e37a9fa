# Render tests: a small scene drawn by the GLES backend in a real window under Xvfb. The
# screenshot must not be blank and must show the sky, the road and a cup where they stand.
# They skip (exit 77, with a message) where xvfb-run is missing or no window can be opened.
if(NOT TUMBLER_HEADLESS_ONLY AND NOT TUMBLER_WEB)
  add_executable(render_scene ${CMAKE_CURRENT_LIST_DIR}/RenderScene.cpp)
  target_link_libraries(render_scene PRIVATE platform_backends platform)
  target_compile_definitions(render_scene PRIVATE TUMBLER_CONTENT_DIR="${PROJECT_SOURCE_DIR}/content")
  set_target_properties(render_scene PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
  foreach(quality 1 3)
    add_test(NAME release_render_scene_q${quality}
             COMMAND ${CMAKE_CURRENT_LIST_DIR}/render_xvfb.sh $<TARGET_FILE:render_scene> --check --quality ${quality}
                     --out ${CMAKE_BINARY_DIR}/test-data/render_scene_q${quality}.png)
    set_tests_properties(release_render_scene_q${quality} PROPERTIES LABELS release SKIP_RETURN_CODE 77)
  endforeach()
endif()
