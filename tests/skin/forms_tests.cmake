# The skin controls, the builder, the main window and the demo skin, rendered offscreen.
brevlin_test(test_skin_forms SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/../kit/kit_test_support.cc
  ${CMAKE_CURRENT_LIST_DIR}/skin_test_support.cc
  ${CMAKE_CURRENT_LIST_DIR}/skin_controls_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/skin_builder_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/main_form_test.cc
  LIBS brevlin_skin brevlin_kit_offscreen brevlin_keys brevlin::stb)
# The fill of the server lists is built for the native launcher only.
if(TARGET brevlin_acquisition)
  target_sources(test_skin_forms PRIVATE ${CMAKE_CURRENT_LIST_DIR}/main_window_lists_test.cc)
  target_link_libraries(test_skin_forms PRIVATE brevlin_main_window_lists brevlin_acquisition)
endif()
target_include_directories(test_skin_forms PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../kit)
target_compile_definitions(test_skin_forms PRIVATE
  BREVLIN_KIT_GOLDEN_DIR="${CMAKE_CURRENT_LIST_DIR}/golden"
  BREVLIN_KIT_ACTUAL_DIR="${CMAKE_CURRENT_BINARY_DIR}/skin-golden-actual")
# The demo skin the build compiled (natively only: it is drawn and compiled by programs of
# the build), and the operator's preview command started as a program.
if(TARGET demo_skin)
  target_sources(test_skin_forms PRIVATE ${CMAKE_CURRENT_LIST_DIR}/demo_skin_test.cc
    ${CMAKE_CURRENT_LIST_DIR}/skin_preview_command_test.cc)
  target_compile_definitions(test_skin_forms PRIVATE BREVLIN_DEMO_SKIN="${BREVLIN_DEMO_SKIN}")
  add_dependencies(test_skin_forms demo_skin brevlin-pack)
endif()
