# Lists the test program's suites as ctest entries, one process a suite:
# the suites' tests run one after another in that process, as gtest runs
# them, and the process's own start and the leak check at its end are paid
# once a suite instead of once a test.  Run after each link of the test
# program (cmake -P), with TEST_PROGRAM and OUTPUT set.
set(ENV{QT_QPA_PLATFORM} offscreen)
execute_process(COMMAND ${TEST_PROGRAM} --gtest_list_tests
                OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status TIMEOUT 120)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${TEST_PROGRAM} --gtest_list_tests failed (${status}):\n${errors}")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(entries "")
foreach(line IN LISTS lines)
  # A suite's line starts at the margin and ends in "." (a typed suite adds
  # a comment); its tests follow, indented.
  if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
    set(suite ${CMAKE_MATCH_1})
    if(NOT suite MATCHES "^DISABLED_")
      string(APPEND entries
        "add_test([==[${suite}]==] [==[${TEST_PROGRAM}]==] [==[--gtest_filter=${suite}.*]==])\n"
        "set_tests_properties([==[${suite}]==] PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen TIMEOUT 600)\n")
    endif()
  endif()
endforeach()
file(WRITE ${OUTPUT} "${entries}")
