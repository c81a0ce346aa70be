# The Windows cross build: core, io, property, image (without the PNG/JPEG codecs: Debian has no
# MinGW builds of their libraries), video and the Direct3D drivers, and the drivers' tests under
# Wine. Nothing above the video layer, no tools or assets; of the benchmarks only sprites_d3d9.
if(QRN_SANITIZE OR QRN_FUZZ OR QRN_TSAN)
  message(FATAL_ERROR "The Windows cross build has no sanitizer or fuzz builds")
endif()

# A test program must not import the MinGW runtime DLLs, which Wine cannot find: it exits with
# status 53 and no output.
add_link_options(-static)

add_subdirectory(engine/core)
add_subdirectory(engine/io)
add_subdirectory(engine/property)
add_subdirectory(engine/image)
add_subdirectory(engine/video)
add_subdirectory(engine/video/d3d)

if(QRN_TESTS)
  enable_testing()
  # GoogleTest from the sources Debian's googletest package installs.
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  foreach(gtest_target gtest gtest_main gmock gmock_main)
    if(NOT TARGET GTest::${gtest_target})
      add_library(GTest::${gtest_target} ALIAS ${gtest_target})
    endif()
  endforeach()
  add_subdirectory(tests/engine/video/d3d)
endif()

# The driver's CPU time per frame against a proxy that forwards nothing: a plain program, run by hand
# under Wine (bench/sprites_d3d9.cpp says how).
if(QRN_BENCH)
  add_executable(sprites_d3d9 bench/sprites_d3d9.cpp)
  target_link_libraries(sprites_d3d9 PRIVATE engine_video_d3d)
  target_include_directories(sprites_d3d9 PRIVATE ${PROJECT_SOURCE_DIR}/tests/engine/video/d3d)
  set_target_properties(sprites_d3d9 PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bench)
endif()
