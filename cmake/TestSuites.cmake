# Run by CTest before the tests (varnel_tests): registers one test per GoogleTest suite of a test
# executable, which runs every test of the suite in one process ("--gtest_filter=<suite>.*").
# A process per test started Qt and loaded the program's libraries some two thousand times per
# run, which cost more than most tests themselves; a suite's tests share their fixture and run
# together whenever the executable runs whole, so they share a process here too. The suite's
# output lists every test with its result, and a failing test fails its suite.
#
# Set by the caller: VARNEL_SUITES_EXECUTABLE, VARNEL_SUITES_FOLDER (the test names' prefix),
# VARNEL_SUITES_LIST (where the listing is kept until the executable changes) and
# VARNEL_SUITES_PROPERTIES (the properties of every test, as for set_tests_properties).

if(NOT EXISTS "${VARNEL_SUITES_EXECUTABLE}")
  # As GoogleTest's own discovery does: a test that fails and says why.
  add_test("${VARNEL_SUITES_FOLDER}:NOT_BUILT" "${VARNEL_SUITES_EXECUTABLE}")
  return()
endif()

if(NOT EXISTS "${VARNEL_SUITES_LIST}" OR "${VARNEL_SUITES_EXECUTABLE}" IS_NEWER_THAN "${VARNEL_SUITES_LIST}")
  execute_process(COMMAND "${VARNEL_SUITES_EXECUTABLE}" --gtest_list_tests
    TIMEOUT 60 OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${VARNEL_SUITES_EXECUTABLE} --gtest_list_tests failed (${result}):\n${errors}")
  endif()
  string(REPLACE "\n" ";" lines "${listing}")
  set(suites)
  foreach(line IN LISTS lines)
    # A suite's line starts in the first column and ends with a dot, before the comment of a
    # typed suite ("TypedSuite/0.  # TypeParam = int"); its tests' lines are indented.
    if(line MATCHES "^([^ #][^ ]*)\\.( +#.*)?$")
      list(APPEND suites "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES suites)
  if(NOT suites)
    message(FATAL_ERROR "${VARNEL_SUITES_EXECUTABLE} lists no test:\n${listing}")
  endif()
  file(WRITE "${VARNEL_SUITES_LIST}" "set(suites [==[${suites}]==])\n")
endif()

include("${VARNEL_SUITES_LIST}")
foreach(suite IN LISTS suites)
  set(name "${VARNEL_SUITES_FOLDER}:${suite}")
  add_test("${name}" "${VARNEL_SUITES_EXECUTABLE}" "--gtest_filter=${suite}.*")
  set_tests_properties("${name}" PROPERTIES ${VARNEL_SUITES_PROPERTIES})
endforeach()
