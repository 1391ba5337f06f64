# Fails the configuration when one of the project's own targets that a test
# or benchmark names does not exist: a renamed library must not silently
# drop the tests built on it.
function(vzr40_require_target target user)
  if(NOT TARGET ${target})
    message(FATAL_ERROR "${user} needs the target ${target}, which does not exist")
  endif()
endfunction()

# Checks Libs of User once every folder has been read, so that the order in
# which folders define their targets does not matter.
function(vzr40_require_targets user)
  foreach(lib IN LISTS ARGN)
    if(lib MATCHES "^vzr40")
      # A deferred call reads its arguments when it runs; EVAL fixes them now.
      cmake_language(EVAL CODE
        "cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]] CALL vzr40_require_target [[${lib}]] [[${user}]])")
    endif()
  endforeach()
endfunction()

# vzr40_add_qtest(NAME tst_x SOURCES a.cpp ... LIBS lib... [LABELS l...] [TIMEOUT s])
# One Qt Test executable registered with CTest. Test data lives in tests/data.
function(vzr40_add_qtest)
  cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  # A test that needs a pseudo-terminal is not built where there is none.
  foreach(lib IN LISTS T_LIBS)
    if(lib IN_LIST VZR40_PTY_LIBS)
      return()
    endif()
  endforeach()
  vzr40_require_targets(${T_NAME} ${T_LIBS})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE Qt6::Test ${T_LIBS})
  # The header-only helpers of tests/support ("support/test_util.h").
  target_include_directories(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${T_NAME} PRIVATE
    VZR40_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
    VZR40_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${T_NAME} PROPERTIES
    TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=1:abort_on_error=1;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
    LABELS "${T_LABELS}")
endfunction()
