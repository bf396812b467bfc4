# One place that finds every library we build against. Each becomes a brevlin::<name>
# target, so the rest of the tree never cares whether it is the native build or the
# 32-bit Windows cross build (whose libraries live in BREVLIN_WIN_PREFIX, see
# scripts/build-windows-deps).

function(brevlin_header_lib name header)
  find_path(${name}_INCLUDE_DIR ${header} PATH_SUFFIXES ${ARGN})
  if(NOT ${name}_INCLUDE_DIR)
    message(FATAL_ERROR "${header} not found (run scripts/test once to install dependencies)")
  endif()
  add_library(brevlin::${name} INTERFACE IMPORTED GLOBAL)
  target_include_directories(brevlin::${name} SYSTEM INTERFACE ${${name}_INCLUDE_DIR})
endfunction()

function(brevlin_static_lib name header lib)
  find_path(${name}_INCLUDE_DIR ${header})
  find_library(${name}_LIBRARY NAMES ${lib})
  if(NOT ${name}_INCLUDE_DIR OR NOT ${name}_LIBRARY)
    message(FATAL_ERROR "${name} (${header}, ${lib}) not found")
  endif()
  add_library(brevlin::${name} UNKNOWN IMPORTED GLOBAL)
  set_target_properties(brevlin::${name} PROPERTIES
    IMPORTED_LOCATION ${${name}_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES ${${name}_INCLUDE_DIR})
endfunction()

find_package(Threads REQUIRED)

if(WIN32)
  # Static libraries only (one self-contained exe). Set here, not in the toolchain file:
  # CMake's Windows platform files would put the DLL import libraries (.dll.a) back first.
  set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
endif()

brevlin_static_lib(zlib zlib.h z)
brevlin_static_lib(gcrypt gcrypt.h gcrypt)
brevlin_static_lib(gpgerror gpg-error.h gpg-error)
target_link_libraries(brevlin::gcrypt INTERFACE brevlin::gpgerror)
brevlin_static_lib(pcre2 pcre2.h pcre2-8)
target_compile_definitions(brevlin::pcre2 INTERFACE PCRE2_CODE_UNIT_WIDTH=8)
brevlin_static_lib(pugixml pugixml.hpp pugixml)
brevlin_header_lib(simpleini SimpleIni.h)
brevlin_header_lib(asio asio.hpp)
target_compile_definitions(brevlin::asio INTERFACE ASIO_STANDALONE ASIO_NO_DEPRECATED)
brevlin_header_lib(cli11 CLI/CLI.hpp)
brevlin_header_lib(json nlohmann/json.hpp)
brevlin_header_lib(stb stb_image.h stb)
if(BREVLIN_BUILD_UI AND NOT WIN32)
  brevlin_static_lib(gumbo gumbo.h gumbo)
elseif(BREVLIN_BUILD_UI)
  # Debian's mirror has not served gumbo's sources for the MinGW build so far: without it
  # the Windows kit has no page view (BREVLIN_KIT_HTML unset).
  find_path(gumbo_INCLUDE_DIR gumbo.h)
  find_library(gumbo_LIBRARY NAMES gumbo)
  if(gumbo_INCLUDE_DIR AND gumbo_LIBRARY)
    brevlin_static_lib(gumbo gumbo.h gumbo)
  endif()
endif()

if(WIN32)
  target_compile_definitions(brevlin::pcre2 INTERFACE PCRE2_STATIC)
  find_library(archive_LIBRARY NAMES archive_static archive)
  find_path(archive_INCLUDE_DIR archive.h)
  add_library(brevlin::archive UNKNOWN IMPORTED GLOBAL)
  set_target_properties(brevlin::archive PROPERTIES
    IMPORTED_LOCATION ${archive_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES ${archive_INCLUDE_DIR}
    INTERFACE_COMPILE_DEFINITIONS LIBARCHIVE_STATIC)
  target_link_libraries(brevlin::archive INTERFACE brevlin::zlib)
  target_link_libraries(brevlin::gcrypt INTERFACE ws2_32)
  target_link_libraries(brevlin::gpgerror INTERFACE ws2_32)  # its logging writes to sockets
  target_link_libraries(brevlin::asio INTERFACE ws2_32 mswsock)
else()
  brevlin_static_lib(archive archive.h archive)
  find_package(CURL REQUIRED)
  add_library(brevlin::curl ALIAS CURL::libcurl)
  find_package(PkgConfig REQUIRED)
  if(BREVLIN_BUILD_UI)
    pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET GLOBAL sdl2)
    add_library(brevlin::sdl2 ALIAS PkgConfig::SDL2)
  endif()
endif()

if(BREVLIN_BUILD_TESTS)
  if(CMAKE_CROSSCOMPILING)
    # No prebuilt GoogleTest for MinGW: build Debian's copy of the sources.
    set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
    if(NOT TARGET GTest::gtest_main)  # GoogleTest 1.11+ defines the namespaced names itself
      add_library(GTest::gtest_main ALIAS gtest_main)
      add_library(GTest::gmock ALIAS gmock)
    endif()
  else()
    find_package(GTest REQUIRED)
  endif()
  include(GoogleTest)
endif()
if(BREVLIN_BUILD_BENCH AND NOT CMAKE_CROSSCOMPILING)
  find_package(benchmark REQUIRED)
endif()
