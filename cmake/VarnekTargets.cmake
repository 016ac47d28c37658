# Core libraries hold the rules and never see Qt Widgets; windows live in the *_ui libraries.
# varnek_core_library() records each core target so the check below can refuse a core target that
# links a widget library, directly or through another target.
set_property(GLOBAL PROPERTY VARNEK_CORE_TARGETS "")
set_property(GLOBAL PROPERTY VARNEK_UI_TARGETS "")

function(varnek_core_library name)
  add_library(${name} STATIC ${ARGN})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  set_property(GLOBAL APPEND PROPERTY VARNEK_CORE_TARGETS ${name})
endfunction()

function(varnek_ui_library name)
  add_library(${name} STATIC ${ARGN})
  set_property(GLOBAL APPEND PROPERTY VARNEK_UI_TARGETS ${name})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
endfunction()

function(_varnek_collect_links target out)
  set(result "")
  get_target_property(libs ${target} LINK_LIBRARIES)
  get_target_property(ilibs ${target} INTERFACE_LINK_LIBRARIES)
  foreach(lib IN LISTS libs ilibs)
    if(lib AND NOT lib MATCHES "NOTFOUND$")
      list(APPEND result ${lib})
      if(TARGET ${lib} AND NOT lib MATCHES "^Qt6::")
        _varnek_collect_links(${lib} sub)
        list(APPEND result ${sub})
      endif()
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

function(varnek_check_core_targets)
  get_property(cores GLOBAL PROPERTY VARNEK_CORE_TARGETS)
  foreach(core IN LISTS cores)
    _varnek_collect_links(${core} links)
    foreach(lib IN LISTS links)
      if(lib MATCHES "Widgets|Charts|PrintSupport|Help|_ui$")
        message(FATAL_ERROR "Core library ${core} must not link ${lib}")
      endif()
    endforeach()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL varnek_check_core_targets)

# One GoogleTest executable per unit or small group. Each is labelled "quick" (`ctest -L quick`,
# the inner loop of core and window tests) unless it is marked SLOW: tests that kill processes,
# race them or drive the simulator at line rate. Tests of the fleet server carry "server" instead.
function(varnek_gtest name)
  cmake_parse_arguments(T "SLOW" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  # tests/support: what every test shares (the sensor record builder).
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
  target_compile_definitions(${name} PRIVATE VARNEK_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data"
                                             VARNEK_BUILD_DIR="${CMAKE_BINARY_DIR}")
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
  if(NOT T_SLOW)
    set_tests_properties(${name} PROPERTIES LABELS quick)
  endif()
endfunction()

# Qt Test executables for windows, run offscreen; labelled as varnek_gtest labels.
function(varnek_qtest name)
  cmake_parse_arguments(T "SLOW" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} Qt6::Test Qt6::Widgets)
  # tests/gui/UserInput.h: what a user can do to a window; tests/support: what every test shares.
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/gui ${PROJECT_SOURCE_DIR}/tests/support)
  target_compile_definitions(${name} PRIVATE VARNEK_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data"
                                             VARNEK_BUILD_DIR="${CMAKE_BINARY_DIR}")
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
  if(NOT T_SLOW)
    set_tests_properties(${name} PROPERTIES LABELS quick)
  endif()
endfunction()

# Runs test functions of a window test once more on a private X server with a window manager,
# where the same user actions become real X input (tests/gui/run-under-wm.sh).
#   varnek_walk_test(NAME test_walk_admin TARGET test_gui_admin_save FUNCTIONS walk)
function(varnek_walk_test)
  cmake_parse_arguments(T "" "NAME;TARGET" "FUNCTIONS" ${ARGN})
  add_test(NAME ${T_NAME}
           COMMAND ${PROJECT_SOURCE_DIR}/tests/gui/run-under-wm.sh $<TARGET_FILE:${T_TARGET}> ${T_FUNCTIONS})
  set_tests_properties(${T_NAME} PROPERTIES TIMEOUT 300 LABELS walk)
endfunction()
