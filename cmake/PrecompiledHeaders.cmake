# Most of a C++ file's compile time under MinGW goes to parsing the same
# headers: <windows.h>, GoogleTest and the C++ library's. Targets built with
# the same flags share one precompiled copy of them, made by the first target
# of the group. Each file still includes what it uses; the plain folders,
# built natively without any of this, keep that honest. A header that turns
# out invalid for a file (other flags) is said (-Winvalid-pch) and parsed as
# text instead.

# The targets parse HEADERS once, precompiled by the first of them.
function(tarrow_share_precompiled_headers)
    cmake_parse_arguments(PARSE_ARGV 0 pch "" "" "HEADERS;TARGETS")
    list(TRANSFORM pch_HEADERS PREPEND "$<$<COMPILE_LANGUAGE:CXX>:")  # some targets have C files
    list(TRANSFORM pch_HEADERS APPEND ">")
    list(POP_FRONT pch_TARGETS owner)
    target_precompile_headers(${owner} PRIVATE ${pch_HEADERS})
    foreach(target IN LISTS pch_TARGETS)
        target_precompile_headers(${target} REUSE_FROM ${owner})
    endforeach()
endfunction()
