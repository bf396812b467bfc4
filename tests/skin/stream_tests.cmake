# The component stream of a skin: reader, writer, text form, picture data, outer layers.
brevlin_test(test_skin_stream SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/stream_round_trip_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/stream_reader_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/stream_text_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/picture_data_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/skin_layers_test.cc
  LIBS brevlin_skin_stream brevlin_skin_layers)
