# Helpers shared by every top-level folder: one static library per folder, one test executable per folder.

# telvio_library(<name> [NO_TOOLKIT] [DEPS <targets>...])
# Builds every .cpp below the current folder except those under tests/ and under sub-folders that are libraries of
# their own (they have a CMakeLists.txt) into the static library telvio_<name>. NO_TOOLKIT: a library that must not
# depend on wxWidgets; it is built without the shared precompiled header, which includes the toolkit.
function(telvio_library name)
    cmake_parse_arguments(ARG "NO_TOOLKIT" "" "DEPS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    list(FILTER sources EXCLUDE REGEX "/tests/")
    file(GLOB_RECURSE sublibraries CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
    foreach(sublibrary ${sublibraries})
        get_filename_component(subfolder ${sublibrary} DIRECTORY)
        list(FILTER sources EXCLUDE REGEX "^${subfolder}/")
    endforeach()
    if(NOT sources)
        return()
    endif()
    add_library(telvio_${name} STATIC ${sources})
    target_include_directories(telvio_${name} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
    target_link_libraries(telvio_${name} PUBLIC ${ARG_DEPS})
    if(NOT ARG_NO_TOOLKIT)
        target_precompile_headers(telvio_${name} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/pch.h)
    endif()
endfunction()

# telvio_tests(<name> [DEPS <targets>...])
# Builds every .cpp under the current folder's tests/ into <name>_tests and registers it with CTest in shards.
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
    # A handful of shards per executable instead of one process per case: every process start pays for the
    # sanitizer runtime and the toolkit set-up, which would soon cost more than the cases themselves.
    set(shards 4)
    math(EXPR last "${shards} - 1")
    foreach(shard RANGE ${last})
        add_test(NAME ${name}_tests.${shard} COMMAND ${name}_tests --gtest_brief=1)
        set_tests_properties(${name}_tests.${shard} PROPERTIES
            ENVIRONMENT "GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${shard}"
            TIMEOUT 900)
    endforeach()
endfunction()
