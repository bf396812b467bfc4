# The self-update script and the embedded files (included from tests/CMakeLists.txt).
brevlin_test(test_embed SOURCES update/self_update_script_test.cc update/embedded_files_test.cc
  LIBS brevlin_self_update brevlin_embedded_files brevlin_zlib brevlin_platform)
