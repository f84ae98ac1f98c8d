# Helpers shared by every top-level folder: one static library per folder, one test executable per folder.

# telvio_library(<name> [DEPS <targets>...])
# Builds every .cpp below the current folder except those under tests/ into the static library telvio_<name>.
function(telvio_library name)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    list(FILTER sources EXCLUDE REGEX "/tests/")
    if(NOT sources)
        return()
    endif()
    add_library(telvio_${name} STATIC ${sources})
    target_include_directories(telvio_${name} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
    target_link_libraries(telvio_${name} PUBLIC ${ARG_DEPS})
    target_precompile_headers(telvio_${name} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/pch.h)
endfunction()

# telvio_tests(<name> [DEPS <targets>...])
# Builds every .cpp under the current folder's tests/ into <name>_tests and registers its cases with CTest.
function(telvio_tests name)
    if(NOT TELVIO_TESTS)
        return()
    endif()
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
    if(NOT sources)
        return()
    endif()
    add_executable(${name}_tests ${sources})
    target_link_libraries(${name}_tests PRIVATE telvio_testmain ${ARG_DEPS} GTest::gmock GTest::gtest)
    target_precompile_headers(${name}_tests REUSE_FROM telvio_testmain)
    gtest_discover_tests(${name}_tests
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        PROPERTIES TIMEOUT 120)
endfunction()
