# Helpers shared by every folder of the project.
include(${CMAKE_CURRENT_LIST_DIR}/Layers.cmake)

set(VARNEL_WARNINGS -Wall -Wextra -Wno-missing-field-initializers)

# Precompiled headers, one per kind of library, each compiled once and reused by every target of
# its kind (REUSE_FROM): the engine's layers below platform/ui get the standard library and Qt
# Core only, platform/ui and every layer above it add Qt Gui and Qt Widgets. A new layer folder
# gets the header of its kind through varnel_library. Every unit of a kind loads the whole header
# (its size costs system time), so only headers that most units of the kind include belong in it.
# The test executables compile without one: a test unit took up to twice as long with the
# header (and GoogleTest's in it) as without.
set(VARNEL_PCH_ENGINE
  <QtCore/QString> <QtCore/QStringList> <QtCore/QByteArray> <QtCore/QVariant> <QtCore/QDir>
  <QtCore/QFileInfo> <QtCore/QFile> <QtCore/QDateTime>
  <vector> <memory> <functional> <string> <algorithm> <map> <optional>)
set(VARNEL_PCH_WIDGETS ${VARNEL_PCH_ENGINE}
  <QtCore/QPointer> <QtCore/QTimer> <QtGui/QKeyEvent> <QtGui/QPainter> <QtGui/QAction>
  <QtWidgets/QApplication> <QtWidgets/QWidget> <QtWidgets/QDialog> <QtWidgets/QMainWindow>
  <QtWidgets/QMdiArea> <QtWidgets/QMdiSubWindow> <QtWidgets/QMenu> <QtWidgets/QLabel>
  <QtWidgets/QLineEdit> <QtWidgets/QPushButton> <QtWidgets/QCheckBox> <QtWidgets/QComboBox>
  <QtWidgets/QStatusBar>)

# The windows' targets (and the header they share) are optimised less than the engine and the
# rules: their code waits for the user or for the layers below, and -O1 compiles them about a
# quarter faster than -O2. The engine and every rules target keep the build type's -O2, which the
# benchmarks measure. An empty value leaves the windows at the build type's level too.
set(VARNEL_WINDOWS_OPTIMISATION -O1 CACHE STRING "Optimisation of the windows' targets in an optimised build")
if(NOT CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo)$")
  set(VARNEL_WINDOWS_OPTIMISATION "")
endif()

# varnel_use_precompiled_headers(<target> <layer folder or target name>)
function(varnel_use_precompiled_headers target layer)
  string(REPLACE "/" "_" layer "${layer}")
  varnel_layer_rank(${layer} rank)
  varnel_layer_rank(platform_ui ui_rank)
  # A rules target (Layers.cmake) gets the engine's header: a widget it used without including it
  # would not compile.
  varnel_rules_target(${layer} rules)
  if(rank GREATER_EQUAL ui_rank AND NOT rules)
    set(kind widgets)
    set(headers ${VARNEL_PCH_WIDGETS})
    set(libs Qt6::Widgets)
    set(optimisation ${VARNEL_WINDOWS_OPTIMISATION})
  else()
    set(kind engine)
    set(headers ${VARNEL_PCH_ENGINE})
    set(libs Qt6::Core)
    set(optimisation)
  endif()
  set(anchor varnel_pch_${kind})
  if(NOT TARGET ${anchor})
    # A target of no sources of its own that only compiles the header for the others.
    set(source ${CMAKE_BINARY_DIR}/pch/${anchor}.cpp)
    file(CONFIGURE OUTPUT ${source} CONTENT "// Compiles the precompiled header ${anchor}.\n")
    add_library(${anchor} OBJECT ${source})
    set_target_properties(${anchor} PROPERTIES AUTOMOC OFF)
    target_link_libraries(${anchor} PRIVATE ${libs})
    target_precompile_headers(${anchor} PRIVATE ${headers})
    target_compile_options(${anchor} PRIVATE ${optimisation})
  endif()
  target_compile_options(${target} PRIVATE ${optimisation})
  # A target reusing the header must be compiled with the same definitions that reach it.
  target_link_libraries(${target} PRIVATE ${libs})
  target_precompile_headers(${target} REUSE_FROM ${anchor})
  # moc's collected output is empty in most targets, and loading the header alone costs seconds;
  # where it is not empty, its own includes cost about as much as the header.
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/mocs_compilation.cpp
    PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()

# Library folders compiled as unity units as well (see varnel_library); OFF compiles every source
# file alone, which is also the way to check that each file includes what it uses.
option(VARNEL_UNITY_LIBRARIES "Compile the source files of a library a few at a time in one unit" ON)
# Files per unity unit of a library (0: all in one). Sixteen compile a fifth faster than eight,
# thirty-two about a tenth faster again, and every layer still has units enough to keep two cores
# busy.
set(VARNEL_UNITY_BATCH 32 CACHE STRING "Source files per unity unit of a library (0: all in one)")
# Files per unity unit of a test folder: every test folder in one unit as long as it has fewer
# files. The tests compile without optimisation, so most of a unit's time goes to the headers and
# the GoogleTest and Qt templates it instantiates, once per unit: a folder of 33 files took a
# third less processor time in one unit than in three.
set(VARNEL_UNITY_TEST_BATCH 48 CACHE STRING "Source files per unity unit of a test folder (0: all in one)")

# varnel_unity(<target> <switch> <batch size>)
# Compiles the target's sources a few at a time in one unit each: every unit loads the
# precompiled header and instantiates the same Qt and standard templates, which cost more than
# most files themselves. A file's own names (helpers, structs, constants) belong in its anonymous
# namespace under names that say what they are, so that two files of one unit do not clash; a
# file that cannot share a unit (macros of its own, a header included with other settings) is
# marked SKIP_UNITY_BUILD_INCLUSION in its folder's CMakeLists.txt.
function(varnel_unity target enabled batch)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ${enabled} UNITY_BUILD_BATCH_SIZE ${batch})
  if(enabled AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC takes the included source files for headers and warns that classes using a file's
    # anonymous namespace, as a file's own classes should, have a base or member of internal
    # linkage.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# varnel_folder_files(<out> <patterns>...): the .cpp/.h files of the calling folder (not
# recursive) whose names match any of the patterns ("Form*.cpp", "LFormulare.*").
function(varnel_folder_files out)
  set(files)
  foreach(pattern IN LISTS ARGN)
    file(GLOB matched CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${pattern})
    list(FILTER matched INCLUDE REGEX "\\.(cpp|h)$")
    list(APPEND files ${matched})
  endforeach()
  list(REMOVE_DUPLICATES files)
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# The rules targets of the build, described for the layer check (CheckLayers.cmake) once every
# folder is read: their sources from the root and the libraries they link, and what every library
# of the project links, so that the check follows the links to their end.
set(VARNEL_RULES_DESCRIPTION ${CMAKE_BINARY_DIR}/rules_targets.cmake)
function(varnel_describe_rules_targets)
  get_property(targets GLOBAL PROPERTY VARNEL_RULES_TARGETS)
  set(content "# Written by the build for the layer check.\nset(VARNEL_RULES_TARGETS ${targets})\n")
  foreach(target IN LISTS targets)
    get_target_property(sources ${target} SOURCES)
    set(files)
    foreach(source IN LISTS sources)
      if(source MATCHES "\\.(cpp|h)$")
        file(RELATIVE_PATH source "${CMAKE_SOURCE_DIR}" "${source}")
        list(APPEND files "${source}")
      endif()
    endforeach()
    get_target_property(libraries ${target} LINK_LIBRARIES)
    string(APPEND content "set(VARNEL_RULES_${target}_SOURCES [==[${files}]==])\n"
      "set(VARNEL_RULES_${target}_LIBRARIES [==[${libraries}]==])\n")
  endforeach()
  get_property(libraries GLOBAL PROPERTY VARNEL_LIBRARY_TARGETS)
  foreach(library IN LISTS libraries)
    get_target_property(links ${library} LINK_LIBRARIES)
    string(APPEND content "set(VARNEL_LINKS_${library} [==[${links}]==])\n")
  endforeach()
  file(CONFIGURE OUTPUT ${VARNEL_RULES_DESCRIPTION} CONTENT "${content}")
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL varnel_describe_rules_targets)

# varnel_library(<target> [SOURCES <patterns>...] [EXCLUDE <patterns>...] [DEPS <targets>...])
# A static library of the .cpp/.h files in the calling folder (not recursive): every one, or
# those matching SOURCES, less those matching EXCLUDE. A second target of a layer splits the
# folder: `<layer target>_rules` takes the rules (Layers.cmake), the layer's own target the
# windows; in lib and system the layer's own target takes the rules and `<layer target>_widgets`
# the widgets. A rules target compiles with the engine's precompiled header, the layer check keeps its
# includes and libraries free of widgets, and a program `<target>_link` links every object of it
# with its own libraries only, so that a rule calling into a window fails the build.
function(varnel_library target)
  cmake_parse_arguments(ARG "" "" "DEPS;SOURCES;EXCLUDE" ${ARGN})
  if(ARG_SOURCES)
    varnel_folder_files(sources ${ARG_SOURCES})
  else()
    varnel_folder_files(sources *.cpp *.h)
  endif()
  if(ARG_EXCLUDE)
    varnel_folder_files(excluded ${ARG_EXCLUDE})
    list(REMOVE_ITEM sources ${excluded})
  endif()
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
  varnel_use_precompiled_headers(${target} ${target})
  varnel_unity(${target} ${VARNEL_UNITY_LIBRARIES} ${VARNEL_UNITY_BATCH})
  set_property(GLOBAL APPEND PROPERTY VARNEL_LIBRARY_TARGETS ${target})
  varnel_rules_target(${target} rules)
  if(rules)
    set_property(GLOBAL APPEND PROPERTY VARNEL_RULES_TARGETS ${target})
    set(probe ${CMAKE_BINARY_DIR}/rules_link/${target}.cpp)
    file(CONFIGURE OUTPUT ${probe} CONTENT "// Links every object of ${target}.\nint main() { return 0; }\n")
    add_executable(${target}_link ${probe})
    set_target_properties(${target}_link PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
    target_link_libraries(${target}_link PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${target}>")
  endif()
endfunction()

# Test folders compiled as unity units (see varnel_tests); OFF compiles every test file alone.
option(VARNEL_UNITY_TESTS "Compile the test files of a folder a few at a time in one unit" ON)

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
    target_link_libraries(varnel_test_main PUBLIC platform_core Qt6::Core GTest::gtest)
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  set(target test_${name})
  add_executable(${target} ${sources})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_options(${target} PRIVATE ${VARNEL_WARNINGS})
  # The main() in the library is taken only when the folder's own objects have none.
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} varnel_test_main GTest::gtest GTest::gmock
    Threads::Threads)
  # The test files of a folder are compiled a few at a time in one unit each (varnel_unity): the
  # GoogleTest templates cost more than the tests themselves. Fixtures in anonymous namespaces
  # are bases of the tests GoogleTest registers, hence the warning switched off there.
  varnel_unity(${target} ${VARNEL_UNITY_TESTS} ${VARNEL_UNITY_TEST_BATCH})
  # The tests' own code (fixtures, checks) is optimised less than the libraries they test, which
  # stay as the program runs them: a third less to compile, and no test is about its own speed.
  target_compile_options(${target} PRIVATE -O0)
  # Above the storage engine and its datasets no test is about durability: their programs leave
  # out the waits for the disk (TestConfigFolder), which would otherwise be most of their time.
  set(properties ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 600 LABELS ${name})
  varnel_layer_rank(${name} rank)
  varnel_layer_rank(platform_db engine_rank)
  if(rank LESS 0 OR rank GREATER engine_rank)
    list(APPEND properties ENVIRONMENT_MODIFICATION "VARNEL_TEST_DISK_SYNCS=set:0")
  endif()
  # One CTest test per suite of the executable, listed when CTest starts (TestSuites.cmake).
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
  file(GENERATE OUTPUT ${include_file} CONTENT
    "set(VARNEL_SUITES_EXECUTABLE [==[$<TARGET_FILE:${target}>]==])
set(VARNEL_SUITES_FOLDER [==[${name}]==])
set(VARNEL_SUITES_LIST [==[${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_list.cmake]==])
set(VARNEL_SUITES_PROPERTIES [==[${properties}]==])
include([==[${CMAKE_SOURCE_DIR}/cmake/TestSuites.cmake]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

# varnel_long_tests(<folder-name> <test>...)
# Tests of the folder's executable that run for many seconds (kill, crash-point, multi-process
# tests). Their suites (varnel_tests) are labelled "long" and CTest starts them first, so that on
# a machine of few cores they run beside the short ones rather than alone at the end of the run.
function(varnel_long_tests name)
  set(suites)
  foreach(test IN LISTS ARGN)
    string(REGEX REPLACE "\\..*$" "" suite "${test}")
    list(APPEND suites ${suite})
  endforeach()
  list(REMOVE_DUPLICATES suites)
  set(content "")
  foreach(suite IN LISTS suites)
    string(APPEND content
      "set_tests_properties([==[${name}:${suite}]==] PROPERTIES COST 1000 LABELS [==[${name};long]==])\n")
  endforeach()
  set(file ${CMAKE_CURRENT_BINARY_DIR}/test_${name}_long.cmake)
  file(CONFIGURE OUTPUT ${file} CONTENT "${content}")
  # Read by CTest after the tests discovered in the executable (varnel_tests).
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${file})
endfunction()
