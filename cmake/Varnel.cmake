# Helpers shared by every folder of the project.
include(${CMAKE_CURRENT_LIST_DIR}/Layers.cmake)

set(VARNEL_WARNINGS -Wall -Wextra -Wno-missing-field-initializers)

# varnel_library(<target> [DEPS <targets>...])
# A static library of every .cpp/.h in the calling folder (not recursive).
function(varnel_library target)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  varnel_layer_rank(${target} own_rank)
  foreach(dep IN LISTS ARG_DEPS)
    varnel_layer_rank(${dep} dep_rank)
    if(dep_rank GREATER own_rank)
      message(FATAL_ERROR "${target} must not link ${dep}: it is a library of a higher layer")
    endif()
    foreach(pair IN LISTS VARNEL_LAYER_BYPASSES)
      string(REPLACE ">" ";" pair "${pair}")
      list(GET pair 0 from)
      list(GET pair 1 to)
      varnel_layer_rank(${from} from_rank)
      string(REPLACE "/" "_" to_target "${to}")
      if(NOT own_rank LESS from_rank AND dep STREQUAL to_target)
        message(FATAL_ERROR "${target} must not link ${dep}: it goes through a layer in between")
      endif()
    endforeach()
  endforeach()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
  target_compile_options(${target} PRIVATE ${VARNEL_WARNINGS})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  target_precompile_headers(${target} PRIVATE
    <QtCore/QString> <QtCore/QVariant> <QtCore/QByteArray> <QtCore/QStringList>
    <vector> <memory> <functional> <string>)
endfunction()

# varnel_tests(<folder-name> LIBS <targets>...)
# One GoogleTest executable of every .cpp in the calling folder, registered with CTest. Its
# main() (tests/support/TestMain.cpp, unless the folder has a main.cpp) gives the run a
# configuration folder of its own (tests/support/TestConfigFolder.h).
function(varnel_tests name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  if(NOT TARGET varnel_test_main)
    add_library(varnel_test_main STATIC
      ${CMAKE_SOURCE_DIR}/tests/support/TestMain.cpp
      ${CMAKE_SOURCE_DIR}/tests/support/TestConfigFolder.cpp
      ${CMAKE_SOURCE_DIR}/tests/support/TestConfigFolder.h)
    target_include_directories(varnel_test_main PUBLIC ${CMAKE_SOURCE_DIR})
    target_compile_options(varnel_test_main PRIVATE ${VARNEL_WARNINGS})
    target_link_libraries(varnel_test_main PUBLIC Qt6::Core GTest::gtest)
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  set(target test_${name})
  add_executable(${target} ${sources})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_options(${target} PRIVATE ${VARNEL_WARNINGS})
  # The main() in the library is taken only when the folder's own objects have none.
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} varnel_test_main GTest::gtest GTest::gmock
    Threads::Threads)
  target_precompile_headers(${target} PRIVATE <gtest/gtest.h> <QtCore/QString> <QtCore/QVariant>)
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 600 LABELS ${name})
endfunction()
