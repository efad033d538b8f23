# gtestsuitelister.cmake — run by CTest as it starts: lists a GoogleTest program's suites and adds
# a test for each that runs only that suite.

function(kiv_register_gtest_suites program prefix timeout environment)
  execute_process(COMMAND ${program} --gtest_list_tests
    OUTPUT_VARIABLE listing RESULT_VARIABLE result TIMEOUT 60)
  # Suite lines start at the line's beginning and end in a dot ("Links/EndToEndScanTest."); the
  # cases below them are indented.
  string(REGEX MATCHALL "(^|\n)[A-Za-z_][A-Za-z0-9_/]*\\." suites "${listing}")
  if(NOT result EQUAL 0 OR NOT suites)
    # A program that cannot list its suites still runs, whole, so its failure shows.
    message(WARNING "${program} did not list its test suites (${result}); it runs as one test")
    add_test(${prefix} ${program})
    set_tests_properties(${prefix} PROPERTIES ENVIRONMENT "${environment}")
    return()
  endif()
  foreach(suite IN LISTS suites)
    string(STRIP "${suite}" suite)
    string(REGEX REPLACE "\\.$" "" suite "${suite}")
    add_test(${prefix}.${suite} ${program} --gtest_filter=${suite}.*)
    set_tests_properties(${prefix}.${suite} PROPERTIES TIMEOUT ${timeout} ENVIRONMENT "${environment}")
    # A suite that reads the screen back shares the display with no other test program: their
    # windows could lie over its own.
    if(suite MATCHES "OnScreen$")
      set_tests_properties(${prefix}.${suite} PROPERTIES RUN_SERIAL TRUE)
    endif()
  endforeach()
endfunction()
