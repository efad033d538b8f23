# uitests.cmake — the user-interface tests: one GoogleTest program, run in-process under a virtual X server.
file(GLOB UI_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
# The simulated gateway and coupler the connect tests go online with.
set(UI_TEST_PEERS
  ${CMAKE_CURRENT_LIST_DIR}/../sim/couplerinterface.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../sim/jxtgateway.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../sim/ptycoupler.cpp)
add_executable(kivui_tests ${UI_TEST_SOURCES} ${UI_TEST_PEERS})
target_link_libraries(kivui_tests PRIVATE kivui kivtestsupport)
target_compile_definitions(kivui_tests PRIVATE KIV_FIXTURE_DIR="${CMAKE_CURRENT_LIST_DIR}/../fixtures")
# The tests share one display connection and FLTK's global state: run them in one process, in order.
add_test(NAME kivui_tests COMMAND kivui_tests)
set_tests_properties(kivui_tests PROPERTIES TIMEOUT 300
  ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_LIST_DIR}/lsan.supp")

# The crash tests start this program as a child: it crashes on request and records its recovery.
add_executable(kivcrashchild ${CMAKE_CURRENT_LIST_DIR}/../crashchild/crashchild.cpp)
target_link_libraries(kivcrashchild PRIVATE kivcore)
add_dependencies(kivui_tests kivcrashchild)
target_compile_definitions(kivui_tests PRIVATE KIV_CRASH_CHILD="$<TARGET_FILE:kivcrashchild>")
