# The component stream of a skin: reader, writer and text form.
brevlin_test(test_skin_stream SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/stream_round_trip_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/stream_reader_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/stream_text_test.cc
  LIBS brevlin_skin_stream)
