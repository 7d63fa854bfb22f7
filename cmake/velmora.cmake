# One static library per module folder. Sources are picked up from the folder
# so adding a file needs no edit here; DEPS names the modules below it and
# EXCLUDE the folder's sources that belong to an executable instead.
function(velmora_module name)
  cmake_parse_arguments(M "" "" "DEPS;LIBS;EXCLUDE" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(_x ${M_EXCLUDE})
    list(REMOVE_ITEM _src ${CMAKE_CURRENT_SOURCE_DIR}/${_x})
  endforeach()
  add_library(${name} STATIC ${_src})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${M_DEPS} ${M_LIBS})
endfunction()

# One test executable per module: every tests/<module>/*.cpp, linked against
# the module, with each TEST registered in CTest. The shared main makes every
# test headless and tells it where the source and build folders are, from the
# one generated file that holds them (tests/CMakeLists.txt): no compile line
# names a folder, so clones in other folders build from the compiler cache.
# TIMEOUT (seconds, 120 unless given) bounds each test of the module.
function(velmora_tests module)
  cmake_parse_arguments(T "" "TIMEOUT" "LIBS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT _src)
    return()
  endif()
  add_executable(test_${module} ${_src} ${PROJECT_SOURCE_DIR}/tests/support/testmain.cpp)
  target_link_libraries(test_${module} PRIVATE ${module} ${T_LIBS} testpaths GTest::gtest)
  target_include_directories(test_${module} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  if(VELMORA_SANITIZE)
    # The test sources are assertions around calls into the modules, which keep
    # -O1: unoptimised they compile in a third of the time and run as fast.
    target_compile_options(test_${module} PRIVATE -O0)
  endif()
  # The tests' installs write the play-by-play silent (the speech tests make
  # small sets of their own).
  gtest_discover_tests(test_${module} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT ${T_TIMEOUT} ENVIRONMENT VELMORA_SPEECH=silent)
endfunction()
