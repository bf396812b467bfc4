# The self-update script and the embedded files (included from tests/CMakeLists.txt).
brevlin_test(test_embed SOURCES update/self_update_script_test.cc update/embedded_files_test.cc
  update/launcher_embedded_files_test.cc
  LIBS brevlin_self_update brevlin_launcher_embedded brevlin_zlib brevlin_platform)

# The pack commands that build blocks and launchers, and a launcher assembled from this
# build's probe program that unpacks its own embedded files.
if(NOT CMAKE_CROSSCOMPILING)
  add_executable(brevlin-embed-probe update/embedded_launcher_probe.cc)
  target_link_libraries(brevlin-embed-probe PRIVATE brevlin_launcher_embedded brevlin_warnings)
  brevlin_test(test_pack_embed SOURCES tools/pack_embed_test.cc LIBS brevlin_embedded_block brevlin::json)
  add_dependencies(test_pack_embed brevlin-pack brevlin-embed-probe)
endif()
