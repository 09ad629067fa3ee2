# Release packages: `cmake --build --preset x64 --target package` writes
# Tarrow_WDT-1.0-win64.zip (x86: Tarrow_WDT-1.0-win32.zip) into the build
# folder. Inside, under one top folder:
#   bin/      Tarrow_WDT.dll, and in win64 the utility and the command-line tool
#   lib/      libTarrow_WDT.dll.a (MinGW), Tarrow_WDT.lib (MSVC), Tarrow_WDT.def
#   include/  Tarrow_WDT.h
#   README.md
# Only the "release" install component is packaged: an install rule added
# elsewhere stays out unless it names that component, and the simulated
# provider never gets one.

if(TARROW_ARCH STREQUAL "x64")
    set(tarrow_dlltool_machine i386:x86-64)
    set(tarrow_package_system win64)
else()
    set(tarrow_dlltool_machine i386)
    set(tarrow_package_system win32)
endif()

# MSVC users link with a .lib. llvm-dlltool writes it from the .def, which
# fixes the names and ordinals the DLL exports; on x86 it records that the
# leading underscore of a __cdecl symbol is not part of the imported name.
find_program(TARROW_LLVM_DLLTOOL llvm-dlltool)
if(NOT TARROW_LLVM_DLLTOOL)
    message(FATAL_ERROR "llvm-dlltool not found; it makes the MSVC import library of the "
                        "release package (Debian: apt-get install llvm, or scripts/install-deps.sh)")
endif()
set(tarrow_def ${PROJECT_SOURCE_DIR}/DLL_source/Tarrow_WDT.def)
set(tarrow_msvc_import_library ${CMAKE_ARCHIVE_OUTPUT_DIRECTORY}/Tarrow_WDT.lib)
add_custom_command(
    OUTPUT ${tarrow_msvc_import_library}
    COMMAND ${TARROW_LLVM_DLLTOOL} -m ${tarrow_dlltool_machine} -d ${tarrow_def}
            -l ${tarrow_msvc_import_library}
    DEPENDS ${tarrow_def}
    COMMENT "Writing the MSVC import library Tarrow_WDT.lib"
    VERBATIM)
add_custom_target(Tarrow_WDT_msvc_import_library ALL DEPENDS ${tarrow_msvc_import_library})

install(TARGETS Tarrow_WDT
        RUNTIME DESTINATION bin COMPONENT release
        ARCHIVE DESTINATION lib COMPONENT release)
install(FILES ${tarrow_msvc_import_library} ${tarrow_def} DESTINATION lib COMPONENT release)
install(FILES ${PROJECT_SOURCE_DIR}/DLL_source/Tarrow_WDT.h DESTINATION include COMPONENT release)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION . COMPONENT release)
# The programs exist in the x64 build only, and only once their folders do.
foreach(program Tarrow_WDT_Utility Tarrow_WDT_Cli)
    if(TARGET ${program})
        install(TARGETS ${program} RUNTIME DESTINATION bin COMPONENT release)
    endif()
endforeach()

# Packaging installs what the build made and builds nothing: a cpack run
# (the packaging tests) that first rebuilt the tree would make the MSI again,
# with a new product code, under the installer tests using it.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_SYSTEM_NAME ${tarrow_package_system})
set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${CPACK_PACKAGE_VERSION}-${CPACK_SYSTEM_NAME})
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};release;/")
# The static C++ runtime brings its debug information along; users get none.
set(CPACK_STRIP_FILES ON)
include(CPack)
