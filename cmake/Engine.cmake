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
endfunction()

# qrn_test_folder(NAME LIBS... [LABELS l...] [SERIAL] [TIMEOUT s]): one test program of every .cpp in the
# calling folder, its tests discovered by CTest. Data files next to the tests are found through
# QRN_TEST_DATA_DIR. SERIAL tests run alone: windows of other tests on the same X server would take
# the focus from them. TIMEOUT is each test's limit in seconds (120 unless given).
function(qrn_test_folder name)
  cmake_parse_arguments(arg "SERIAL" "TIMEOUT" "LABELS;LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${arg_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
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
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${props})
endfunction()
