# uitests.cmake — the user-interface tests: one GoogleTest program, run in-process under a virtual X server.
file(GLOB UI_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
# The simulated gateway and coupler the connect tests go online with.
set(UI_TEST_PEERS
  ${CMAKE_CURRENT_LIST_DIR}/../sim/couplerinterface.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../sim/jxtgateway.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../sim/ptycoupler.cpp)
add_executable(kivui_tests ${UI_TEST_SOURCES} ${UI_TEST_PEERS})
target_link_libraries(kivui_tests PRIVATE kivui kivtestsupport)
target_compile_definitions(kivui_tests PRIVATE KIV_FIXTURE_DIR="${CMAKE_CURRENT_LIST_DIR}/../fixtures"
  KIV_RESOURCES_DIR="${CMAKE_SOURCE_DIR}/resources")
# Each test runs in a process of its own, so FLTK's global state never carries from one test to the
# next and a hung dialog costs one test's time-out. The list is read when ctest runs, under the
# virtual X server.
gtest_discover_tests(kivui_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
  PROPERTIES TIMEOUT 120 ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_LIST_DIR}/lsan.supp")

# The crash tests start this program as a child: it crashes on request and records its recovery.
add_executable(kivcrashchild ${CMAKE_CURRENT_LIST_DIR}/../crashchild/crashchild.cpp)
target_link_libraries(kivcrashchild PRIVATE kivcore)
target_link_options(kivcrashchild PRIVATE -no-pie)
add_dependencies(kivui_tests kivcrashchild)
target_compile_definitions(kivui_tests PRIVATE KIV_CRASH_CHILD="$<TARGET_FILE:kivcrashchild>")
