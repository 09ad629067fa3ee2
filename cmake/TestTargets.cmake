# The C++ programs and libraries made in `dir` and below that link
# GoogleTest or the harness, so that a new test program needs no line of its own.
function(tarrow_test_targets_below dir out)
    set(found)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        get_target_property(links ${target} LINK_LIBRARIES)
        get_target_property(sources ${target} SOURCES)
        list(FILTER sources INCLUDE REGEX "\\.cpp$")
        if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY)$" AND sources
           AND links MATCHES "GTest::|test_support")
            list(APPEND found ${target})
        endif()
    endforeach()
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(subdir IN LISTS subdirs)
        tarrow_test_targets_below(${subdir} below)
        list(APPEND found ${below})
    endforeach()
    set(${out} ${found} PARENT_SCOPE)
endfunction()

# Test programs, the harness and GoogleTest build for a short build:
# - without optimisation: most of their build time would go to the
#   optimiser, under the sanitizers above all;
# - each target as one translation unit (a unity build), so the headers every
#   file includes are read, and the inline functions they all use are
#   compiled, once. Names a test file keeps to itself therefore differ from
#   the other files' of its target. A target may opt out by setting
#   UNITY_BUILD OFF itself.
# The product code they drive keeps its own flags. Gives the test targets in
# `out`.
function(tarrow_build_test_code_quickly out)
    tarrow_test_targets_below(${PROJECT_SOURCE_DIR} targets)
    foreach(target IN LISTS targets ITEMS gtest gtest_main)
        target_compile_options(${target} PRIVATE -O0)
    endforeach()
    foreach(target IN LISTS targets)
        get_target_property(unity ${target} UNITY_BUILD)
        if(NOT unity STREQUAL "OFF")
            set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 0)
        endif()
    endforeach()
    set(${out} ${targets} PARENT_SCOPE)
endfunction()
