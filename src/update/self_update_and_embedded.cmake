# The self-update script and the files embedded in the launcher (included from
# src/CMakeLists.txt; kept apart from the update tools' list so both can grow alone).
add_library(brevlin_self_update STATIC ${CMAKE_CURRENT_LIST_DIR}/self_update_script.cc)
target_include_directories(brevlin_self_update PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(brevlin_self_update PUBLIC brevlin_base brevlin_warnings)

# The embedded-file block: its record format (the pack tool writes it) and the unpacking.
add_library(brevlin_embedded_block STATIC ${CMAKE_CURRENT_LIST_DIR}/embedded_file_record.cc)
target_include_directories(brevlin_embedded_block PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(brevlin_embedded_block PUBLIC brevlin_platform brevlin_warnings)

add_library(brevlin_embedded_files STATIC ${CMAKE_CURRENT_LIST_DIR}/embedded_files.cc)
target_link_libraries(brevlin_embedded_files PUBLIC brevlin_embedded_block brevlin_log PRIVATE brevlin_keys brevlin::zlib)
brevlin_stored_texts(brevlin_embedded_files ${CMAKE_SOURCE_DIR}/config/texts/embedded.tsv embedded)
