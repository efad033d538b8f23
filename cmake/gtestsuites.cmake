# gtestsuites.cmake — one CTest test per GoogleTest suite: a suite's cases share one process, and
# GoogleTest still reports each case.

set(KIV_GTEST_SUITE_LISTER ${CMAKE_CURRENT_LIST_DIR}/gtestsuitelister.cmake)

# Registers the suites of the test program `target` when CTest starts, so the list always matches
# the built program. Options: TIMEOUT (seconds for one suite), ENVIRONMENT (VAR=value entries).
function(kiv_add_gtest_suites target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "TIMEOUT" "ENVIRONMENT")
  set(registration ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
  file(GENERATE OUTPUT ${registration} CONTENT
"include([==[${KIV_GTEST_SUITE_LISTER}]==])
kiv_register_gtest_suites([==[$<TARGET_FILE:${target}>]==] ${target} ${arg_TIMEOUT} [==[${arg_ENVIRONMENT}]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${registration})
endfunction()
