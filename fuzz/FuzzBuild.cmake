# Included from the top CMakeLists.txt with -DVARNEK_FUZZ=ON, before any library is defined: the
# flags below reach every target configured afterwards, so the code under test carries the same
# coverage hooks and sanitizers as the fuzz drivers.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "VARNEK_FUZZ needs clang (libFuzzer): configure with CC=clang CXX=clang++")
endif()

set(VARNEK_FUZZ_SANITIZERS "address,undefined")
add_compile_options(-fsanitize=fuzzer-no-link,${VARNEK_FUZZ_SANITIZERS} -fno-sanitize-recover=undefined
                    -fno-omit-frame-pointer)
add_link_options(-fsanitize=${VARNEK_FUZZ_SANITIZERS})

add_subdirectory(${CMAKE_CURRENT_LIST_DIR} ${CMAKE_BINARY_DIR}/fuzz)
