# Generated headers of enciphered constants (see tools/gen-texts). A cross build cannot
# run the generator it builds, so it uses the one of a native build in
# BREVLIN_HOST_TOOLS_DIR (scripts/test builds that first).
set(BREVLIN_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
file(MAKE_DIRECTORY ${BREVLIN_GENERATED_DIR}/stored)

if(CMAKE_CROSSCOMPILING)
  set(BREVLIN_HOST_TOOLS_DIR "${CMAKE_SOURCE_DIR}/build/bin" CACHE PATH "Native build's bin folder")
  set(BREVLIN_GEN_TEXTS "${BREVLIN_HOST_TOOLS_DIR}/brevlin-gen-texts")
  set(BREVLIN_GEN_TEXTS_DEP "${BREVLIN_GEN_TEXTS}")
else()
  set(BREVLIN_GEN_TEXTS $<TARGET_FILE:brevlin-gen-texts>)
  set(BREVLIN_GEN_TEXTS_DEP brevlin-gen-texts)
endif()

# brevlin_stored_texts(<target> <table.tsv> <namespace>): <target> can include
# "stored/<namespace>_texts.h" with the table's texts as brevlin::stored::<namespace>::Name.
function(brevlin_stored_texts target table ns)
  set(out ${BREVLIN_GENERATED_DIR}/stored/${ns}_texts.h)
  add_custom_command(OUTPUT ${out}
    COMMAND ${BREVLIN_GEN_TEXTS} texts ${BREVLIN_KEYS_FILE} ${table} ${ns} ${out}
    DEPENDS ${BREVLIN_GEN_TEXTS_DEP} ${BREVLIN_KEYS_FILE} ${table}
    COMMENT "Enciphering stored texts of ${ns}" VERBATIM)
  add_custom_target(${target}_stored_texts DEPENDS ${out})
  add_dependencies(${target} ${target}_stored_texts)
  target_include_directories(${target} PUBLIC ${BREVLIN_GENERATED_DIR})
  target_sources(${target} PRIVATE ${out})
endfunction()
