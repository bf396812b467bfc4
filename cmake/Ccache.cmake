# Compiles go through ccache when it is installed. The cache lives outside the clone
# (ccache's own default, ~/.cache/ccache); paths are made relative to the source tree and
# the build folder is left out of the hash, so every clone and worktree of the project on
# a machine shares one cache.
option(BREVLIN_CCACHE "Compile through ccache when it is found" ON)
find_program(BREVLIN_CCACHE_PROGRAM ccache)
if(BREVLIN_CCACHE AND BREVLIN_CCACHE_PROGRAM)
  set(launcher ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=1
      CCACHE_SLOPPINESS=pch_defines,time_macros ${BREVLIN_CCACHE_PROGRAM})
  set(CMAKE_C_COMPILER_LAUNCHER ${launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher})
endif()
