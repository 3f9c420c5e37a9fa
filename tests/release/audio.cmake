# The shipped sounds and music rendered to WAV and measured with sox (levels, no clipping,
# balance between kinds). Skips (exit 77) without sox.
if(TARGET render_audio)
  add_test(NAME release_audio_levels
           COMMAND ${CMAKE_CURRENT_LIST_DIR}/audio_levels.sh $<TARGET_FILE:render_audio> ${PROJECT_SOURCE_DIR}/content
                   ${CMAKE_BINARY_DIR}/test-data/audio)
  set_tests_properties(release_audio_levels PROPERTIES LABELS release SKIP_RETURN_CODE 77)
endif()
