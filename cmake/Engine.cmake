# Helpers shared by every folder's CMakeLists.

# Per-platform sources end in "Posix.cpp" or "Windows.cpp" (never "Win32.cpp", which names the
# platform layer's SDL code); each build takes only its own.
function(qrn_platform_sources out)
  if(WIN32)
    list(FILTER ${out} EXCLUDE REGEX "Posix\\.cpp$")
  else()
    list(FILTER ${out} EXCLUDE REGEX "Windows\\.cpp$")
  endif()
  set(${out} ${${out}} PARENT_SCOPE)
endfunction()

# The library folders compiled in unity batches: a few .cpp files per compiler run share the parsing
# of their headers. A folder joins once its files' own helpers have names that differ from each other
# (two files' helpers of one name would clash in a batch).
option(QRN_UNITY "Compile the library folders of QRN_UNITY_FOLDERS in unity batches" ON)
set(QRN_UNITY_FOLDERS
    engine/core engine/io engine/property engine/image engine/video engine/video/opengl engine/audio
    engine/content engine/scene engine/nodes engine/app engine/platform game/nodes game/shell)
set(QRN_UNITY_BATCH_SIZE 8 CACHE STRING "How many .cpp files a unity batch holds (0: a whole folder)")
set(QRN_TEST_SHARDS 0 CACHE STRING "CTest tests per headless test program, each a share of its tests in one process (0: one per test)")
# The test folders (under tests/, display tests with their folder) batched the same way.
set(QRN_UNITY_TEST_FOLDERS
    engine/core engine/io engine/property engine/image engine/video engine/video/opengl engine/audio
    engine/content engine/scene engine/nodes engine/app engine/platform game/nodes game/shell
    game/world game/objectives game/gameplay assets)

# qrn_library(NAME DEPS...): a static library of every .cpp in the calling folder.
function(qrn_library name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  qrn_platform_sources(sources)
  if(QRN_LIBRARY_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${QRN_LIBRARY_EXCLUDE}")
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARGN})
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  if(QRN_UNITY AND folder IN_LIST QRN_UNITY_FOLDERS)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${QRN_UNITY_BATCH_SIZE})
  endif()
endfunction()

# Test code is built without optimisation in every build type: the libraries under test keep the
# build type's level, and the tests compile in about half the time. A precompiled header is used only
# by compilations with the same level, so the shared one below gets the same options.
function(qrn_test_code_options name)
  target_compile_options(${name} PRIVATE -O0)
endfunction()

# The precompiled GoogleTest that every test program reuses (the first test folder makes it).
function(qrn_test_pch)
  if(TARGET qrn_test_pch)
    return()
  endif()
  add_library(qrn_test_pch OBJECT ${PROJECT_SOURCE_DIR}/tests/support/TestPch.cpp)
  target_link_libraries(qrn_test_pch PRIVATE GTest::gtest GTest::gmock)
  qrn_test_code_options(qrn_test_pch)
  target_precompile_headers(qrn_test_pch PRIVATE <gtest/gtest.h>)
endfunction()

# qrn_test_folder(NAME LIBS... [LABELS l...] [SERIAL | SERIAL_TESTS filter] [TIMEOUT s]): one test
# program of every .cpp in the calling folder, its tests discovered by CTest. Data files next to the
# tests are found through QRN_TEST_DATA_DIR. SERIAL tests run alone: windows of other tests on the
# same X server would take the focus from them; SERIAL_TESTS names only those of the program's tests
# that must run alone, as a GoogleTest filter. TIMEOUT is each test's limit in seconds (120 unless
# given).
function(qrn_test_folder name)
  cmake_parse_arguments(arg "SERIAL" "TIMEOUT;SERIAL_TESTS" "LABELS;LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  qrn_test_pch()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${arg_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  # Every test file includes GoogleTest, the dearest header of all to parse: one precompiled copy
  # serves every test program of the build.
  qrn_test_code_options(${name})
  target_precompile_headers(${name} REUSE_FROM qrn_test_pch)
  # gcc 12 at -O2 reports std::string's own copy in `std::string(a) + "b"` as out of bounds or an overflow once
  # it inlines the test paths' concatenations (a known false positive of that version).
  target_compile_options(${name} PRIVATE
    $<$<AND:$<CXX_COMPILER_ID:GNU>,$<VERSION_LESS:$<CXX_COMPILER_VERSION>,13>>:-Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread>)
  # A folder's tests are batched like the folder they test.
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  string(REGEX REPLACE "/display$" "" folder "${folder}")
  if(QRN_UNITY AND folder IN_LIST QRN_UNITY_TEST_FOLDERS)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${QRN_UNITY_BATCH_SIZE})
    # A batch includes the test files, so gcc takes a fixture of a file's anonymous namespace that
    # its tests derive from for one of a header's.
    target_compile_options(${name} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endif()
  target_compile_definitions(${name} PRIVATE
    QRN_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data"
    QRN_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  if(NOT arg_TIMEOUT)
    set(arg_TIMEOUT 120)
  endif()
  set(props TIMEOUT ${arg_TIMEOUT})
  if(arg_LABELS)
    list(APPEND props LABELS "${arg_LABELS}")
  endif()
  if(arg_SERIAL)
    list(APPEND props RUN_SERIAL TRUE)
  endif()
  # With QRN_TEST_SHARDS above 0 a headless program runs as that many CTest tests, each a share of
  # its tests in one process: a sanitizer build spends most of a one-test run starting the program.
  # Display programs keep a process per test (each test opens its own window).
  if(QRN_TEST_SHARDS GREATER 0 AND NOT "display" IN_LIST arg_LABELS)
    math(EXPR last "${QRN_TEST_SHARDS} - 1")
    math(EXPR shard_timeout "${arg_TIMEOUT} * 5")
    foreach(shard RANGE ${last})
      add_test(NAME ${name}/shard${shard} COMMAND ${name})
      set_tests_properties(${name}/shard${shard} PROPERTIES
        ENVIRONMENT "GTEST_TOTAL_SHARDS=${QRN_TEST_SHARDS};GTEST_SHARD_INDEX=${shard}"
        TIMEOUT ${shard_timeout})
      if(arg_LABELS)
        set_tests_properties(${name}/shard${shard} PROPERTIES LABELS "${arg_LABELS}")
      endif()
      if(arg_SERIAL)
        set_tests_properties(${name}/shard${shard} PROPERTIES RUN_SERIAL TRUE)
      endif()
    endforeach()
    return()
  endif()
  if(arg_SERIAL_TESTS)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_FILTER "${arg_SERIAL_TESTS}"
                         PROPERTIES ${props} RUN_SERIAL TRUE)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_FILTER "-${arg_SERIAL_TESTS}" PROPERTIES ${props})
    return()
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${props})
endfunction()
