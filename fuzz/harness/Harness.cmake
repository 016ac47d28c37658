# The fuzz harnesses as a library of their own: the libFuzzer executables (fuzz/) and the
# regression test that replays saved inputs (tests/robustness/) both link it.
function(varnek_fuzz_harness_library name)
  set(dir ${PROJECT_SOURCE_DIR}/fuzz/harness)
  add_library(${name} STATIC
    ${dir}/FuzzCheck.cpp
    ${dir}/FuzzTargets.cpp
    ${dir}/FuzzWorkspace.cpp
    ${dir}/LinkEscapedFuzz.cpp
    ${dir}/LinkMarkedFuzz.cpp
    ${dir}/ReadingFuzz.cpp
    ${dir}/SurgeFuzz.cpp
    ${dir}/ReceiveDialogueFuzz.cpp
    ${dir}/SetupEntryFuzz.cpp
    ${dir}/TemplateFuzz.cpp
    ${dir}/ArchiveFuzz.cpp
    ${dir}/ParadoxFuzz.cpp
    ${dir}/PgCopyFuzz.cpp
  )
  target_include_directories(${name} PUBLIC ${dir})
  target_link_libraries(${name} PUBLIC varnek_receive varnek_transceiver varnek_evaluation varnek_reports
                                       varnek_admin varnek_db Qt6::Core)
endfunction()
