# uitests.cmake — the user-interface tests: one GoogleTest program, run in-process under a virtual X server.
file(GLOB UI_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp ${CMAKE_CURRENT_LIST_DIR}/*/*.cpp)
add_executable(kivui_tests ${UI_TEST_SOURCES})
target_link_libraries(kivui_tests PRIVATE kivui kivsim kivtestsupport)
target_compile_definitions(kivui_tests PRIVATE KIV_FIXTURE_DIR="${CMAKE_CURRENT_LIST_DIR}/../fixtures"
  KIV_RESOURCES_DIR="${CMAKE_SOURCE_DIR}/resources")
# The assembled program's tests start it as main does, with its resources beside the binary.
add_custom_command(TARGET kivui_tests POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/resources $<TARGET_FILE_DIR:kivui_tests>)
kiv_test_program(kivui_tests <gtest/gtest.h> <FL/Fl.H> <FL/Fl_Window.H> <FL/Fl_Box.H> <FL/fl_draw.H>)
# Each suite runs in a process of its own; its fixtures reset FLTK's global state between its
# tests, so a hung dialog costs one suite's time-out and no test depends on the one before.
kiv_add_gtest_suites(kivui_tests TIMEOUT 300
  ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_LIST_DIR}/lsan.supp")

# The crash tests start this program as a child: it crashes on request and records its recovery.
add_executable(kivcrashchild ${CMAKE_CURRENT_LIST_DIR}/../crashchild/crashchild.cpp)
target_link_libraries(kivcrashchild PRIVATE kivcore)
target_link_options(kivcrashchild PRIVATE -no-pie)
add_dependencies(kivui_tests kivcrashchild)
target_compile_definitions(kivui_tests PRIVATE KIV_CRASH_CHILD="$<TARGET_FILE:kivcrashchild>")
