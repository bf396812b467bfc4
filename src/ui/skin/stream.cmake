# The component stream of a skin: the plain tree, its binary reader and writer and its
# text form. Pure code (no kit), so the operator tool and the fuzzer link it alone.
add_library(brevlin_skin_stream STATIC
  ${CMAKE_CURRENT_LIST_DIR}/component_tree.cc
  ${CMAKE_CURRENT_LIST_DIR}/stream_reader.cc
  ${CMAKE_CURRENT_LIST_DIR}/stream_writer.cc
  ${CMAKE_CURRENT_LIST_DIR}/text_units.cc
  ${CMAKE_CURRENT_LIST_DIR}/stream_text_names.cc
  ${CMAKE_CURRENT_LIST_DIR}/stream_text_printer.cc
  ${CMAKE_CURRENT_LIST_DIR}/stream_text_parser.cc
  ${CMAKE_CURRENT_LIST_DIR}/picture_data.cc)
target_include_directories(brevlin_skin_stream PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(brevlin_skin_stream PUBLIC brevlin_base brevlin_platform brevlin_warnings)

# The stored skin's outer layers (cipher and zlib) around the stream.
add_library(brevlin_skin_layers STATIC ${CMAKE_CURRENT_LIST_DIR}/skin_layers.cc)
target_include_directories(brevlin_skin_layers PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(brevlin_skin_layers PUBLIC brevlin_cipher brevlin_zlib brevlin_warnings)
