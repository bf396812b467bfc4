# The self-update script and the files embedded in the launcher (included from
# src/CMakeLists.txt; kept apart from the update tools' list so both can grow alone).
add_library(brevlin_self_update STATIC ${CMAKE_CURRENT_LIST_DIR}/self_update_script.cc)
target_include_directories(brevlin_self_update PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(brevlin_self_update PUBLIC brevlin_base brevlin_warnings)
