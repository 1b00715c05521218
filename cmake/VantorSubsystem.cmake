# Helpers that keep every subsystem and its tests built the same way.

set(VANTOR_SOURCE_ROOT "${CMAKE_SOURCE_DIR}/src")

# vantor_add_subsystem(<target> [DEPENDS <targets>...] [EXCLUDE <files>...])
# One static library from the .cpp files of the calling folder (not its subfolders).
# Headers are included from src/ as "<subsystem>/<Class>.h".
function(vantor_add_subsystem target)
    cmake_parse_arguments(ARG "" "" "DEPENDS;EXCLUDE;LIBRARIES" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.c")
    foreach(excluded IN LISTS ARG_EXCLUDE)
        list(REMOVE_ITEM sources "${CMAKE_CURRENT_SOURCE_DIR}/${excluded}")
    endforeach()
    if(NOT sources)
        return()  # a subsystem whose first sources have not landed yet
    endif()
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC "${VANTOR_SOURCE_ROOT}")
    target_link_libraries(${target} PUBLIC ${ARG_DEPENDS} vantor_juce ${ARG_LIBRARIES})
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
    set_property(GLOBAL APPEND PROPERTY VANTOR_SUBSYSTEM_TARGETS ${target})
endfunction()

# vantor_add_test_suite(<name> LIBS <targets>... [RESOURCE_LOCK <resource>...] [RUN_SERIAL]
#                       [PROCESSORS <n>])
# One GoogleTest executable from the .cpp files of the calling folder, registered with CTest.
# Tests are listed when ctest runs. Every test, and the listing, runs through
# scripts/test-rig.sh: a display, a JACK server, /tmp, /dev/shm, /var/tmp, HOME and a network
# of its own, so window and audio tests run side by side. The locks that rig makes needless
# ("display_input", "jack", "single_instance", "api_ports") are accepted and dropped; any other
# RESOURCE_LOCK keeps two tests that name it apart. RUN_SERIAL runs each test of the suite
# alone, for a test that needs the whole machine. PROCESSORS counts each test as that many of
# CTest's -j slots: a test that drives the whole program keeps it, its X server and the software
# renderer's threads busy at once, and too many of them side by side slow each other's start
# past the waits of their neighbours.
set(VANTOR_TEST_RIG "${CMAKE_SOURCE_DIR}/scripts/test-rig.sh")
set(VANTOR_RIG_PRIVATE_RESOURCES display_input jack single_instance api_ports)

function(vantor_add_test_suite name)
    cmake_parse_arguments(ARG "RUN_SERIAL" "PROCESSORS" "LIBS;RESOURCE_LOCK" ${ARGN})
    set(suite_properties)
    if(ARG_RUN_SERIAL)
        set(suite_properties RUN_SERIAL TRUE)
    endif()
    if(ARG_PROCESSORS)
        list(APPEND suite_properties PROCESSORS ${ARG_PROCESSORS})
    endif()
    set(shared_resources ${ARG_RESOURCE_LOCK})
    if(shared_resources)
        list(REMOVE_ITEM shared_resources ${VANTOR_RIG_PRIVATE_RESOURCES})
    endif()
    file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
    set(target vantor_tests_${name})
    add_executable(${target} ${sources})
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} vantor_test_support)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
    target_compile_definitions(${target} PRIVATE
        VANTOR_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data"
        VANTOR_RESOURCES_DIR="${CMAKE_SOURCE_DIR}/resources")
    # GoogleTest's listing and every test start the executable through the emulator.
    set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR "${VANTOR_TEST_RIG}")
    # Listing the tests starts the framework; on a busy machine that takes longer than the
    # default 5 s, and a suite that is not listed does not run at all.
    gtest_discover_tests(${target}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 120
        TEST_PREFIX "${name}."
        PROPERTIES TIMEOUT 300 ${suite_properties})
    # The locks are set on the listed tests by a file CTest reads after the listing: the
    # listing's own PROPERTIES cannot carry a list of several resources.
    if(shared_resources)
        set(lock_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_locks.cmake")
        file(WRITE "${lock_file}"
            "if(${target}_TESTS)\n"
            "    set_tests_properties(\${${target}_TESTS} PROPERTIES RESOURCE_LOCK \"${shared_resources}\")\n"
            "endif()\n")
        set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${lock_file}")
    endif()
endfunction()
