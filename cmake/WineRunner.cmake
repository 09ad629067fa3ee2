# wine-run.sh: runs this build's Windows programs under Wine with the build's
# own prefix, server and display. Tests use it as their emulator, and
# scripts/bench.sh runs the benchmarks through it.
string(MD5 build_hash "${CMAKE_BINARY_DIR}")
string(SUBSTRING "${build_hash}" 0 4 build_hash)
math(EXPR TARROW_XVFB_DISPLAY "100 + (0x${build_hash} % 800)" OUTPUT_FORMAT DECIMAL)
set(TARROW_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
configure_file(${PROJECT_SOURCE_DIR}/cmake/wine-run.sh.in ${CMAKE_BINARY_DIR}/wine-run.sh
               @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
               WORLD_READ WORLD_EXECUTE)
set(TARROW_WINE_RUN ${CMAKE_BINARY_DIR}/wine-run.sh CACHE INTERNAL "")
# Only one keep-alive runs per machine, so per Wine prefix: a test that runs
# one holds a prefix of its own (cmake/wine-prefixes.json, given to ctest by
# the presets), so two such tests run side by side and the bus one holds on
# purpose stalls no test in the shared prefix.
set(TARROW_HOLDS_A_WINE_PREFIX RESOURCE_GROUPS wine_prefix:1)
