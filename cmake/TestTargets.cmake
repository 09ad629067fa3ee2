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

# Test programs, the harness and GoogleTest compile without optimisation:
# most of their build time would go to the optimiser, under the sanitizers
# above all. The product code they drive keeps its own flags. Gives the test
# targets in `out`.
function(tarrow_test_code_unoptimised out)
    tarrow_test_targets_below(${PROJECT_SOURCE_DIR} targets)
    foreach(target IN LISTS targets ITEMS gtest gtest_main)
        target_compile_options(${target} PRIVATE -O0)
    endforeach()
    set(${out} ${targets} PARENT_SCOPE)
endfunction()
