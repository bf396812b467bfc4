# Every target of ours gets the same warnings; third-party code is not touched.
add_library(brevlin_warnings INTERFACE)
target_compile_options(brevlin_warnings INTERFACE
  $<$<CXX_COMPILER_ID:GNU,Clang>:-Wall -Wextra -Wpedantic -Wshadow=local -Wno-missing-field-initializers>)
# GCC 12 reports std::string concatenation as overlapping memcpy at -O2 (a known false
# positive of that release), which the MinGW build shows.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(brevlin_warnings INTERFACE -Wno-restrict)
endif()
if(BREVLIN_WERROR)
  target_compile_options(brevlin_warnings INTERFACE -Werror)
endif()
if(WIN32)
  # Windows 7 API level, Unicode off: the launcher talks to the ANSI code page on purpose.
  target_compile_definitions(brevlin_warnings INTERFACE _WIN32_WINNT=0x0601 WIN32_LEAN_AND_MEAN NOMINMAX)
endif()
