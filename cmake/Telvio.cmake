# Helpers shared by every top-level folder: one static library per folder, one test executable per folder.

# telvio_library(<name> [DEPS <targets>...])
# Builds every .cpp below the current folder except those under tests/ and under sub-folders that are libraries of
# their own (they have a CMakeLists.txt) into the static library telvio_<name>. A library that uses the toolkit
# lists telvio_wx (or a library that does) among its DEPS; the toolkit's flags reach no other library.
function(telvio_library name)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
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
    telvio_unity_groups(telvio_${name} ${CMAKE_CURRENT_SOURCE_DIR} ${sources})
endfunction()

# telvio_unity_groups(<target> <base folder> <sources>...)
# Builds the sources as unity batches: one batch per sub-folder of the base folder, split into batches of at most
# TELVIO_UNITY_BATCH files. Our units cost code generation and a fixed start of several seconds each (the test
# framework and the toolkit's headers), so a batch of related files costs far less than its files one by one.
set(TELVIO_UNITY_BATCH 16 CACHE STRING "Largest number of sources in one unity batch")
function(telvio_unity_groups target base)
    set(sources ${ARGN})
    list(SORT sources)
    set(previous "")
    set(count 0)
    set(batch 0)
    foreach(source ${sources})
        file(RELATIVE_PATH relative ${base} ${source})
        get_filename_component(folder ${relative} DIRECTORY)
        if(NOT folder STREQUAL previous OR count EQUAL TELVIO_UNITY_BATCH)
            math(EXPR batch "${batch} + 1")
            set(count 0)
            set(previous ${folder})
        endif()
        math(EXPR count "${count} + 1")
        set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES UNITY_GROUP "batch${batch}")
    endforeach()
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
endfunction()

# telvio_tests(<name> [DEPS <targets>...])
# Builds every .cpp under the current folder's tests/ into <name>_tests and registers it with CTest in shards.
# The sources under tests/support/ are the library <name>_testsupport instead, which tests, benchmarks and fuzz
# programs link.
function(telvio_tests name)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB_RECURSE support_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/support/*.cpp)
    if(support_sources AND (TELVIO_TESTS OR TELVIO_BENCH OR TELVIO_FUZZ))
        add_library(${name}_testsupport STATIC ${support_sources})
        target_link_libraries(${name}_testsupport PUBLIC ${ARG_DEPS})
        list(APPEND ARG_DEPS ${name}_testsupport)
    endif()
    if(NOT TELVIO_TESTS)
        return()
    endif()
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
    list(FILTER sources EXCLUDE REGEX "/tests/support/")
    if(NOT sources)
        return()
    endif()
    add_executable(${name}_tests ${sources})
    target_link_libraries(${name}_tests PRIVATE telvio_testmain ${ARG_DEPS} GTest::gtest)
    telvio_unity_groups(${name}_tests ${CMAKE_CURRENT_SOURCE_DIR}/tests ${sources})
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
