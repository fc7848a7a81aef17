# The Windows program: included by the top CMakeLists.txt when cross-building with
# tools/windows/mingw64.cmake. tools/windows/package.sh puts it in a zip with its DLLs.

# The icon resource wants a .ico; it is the 128 px PNG of the assets inside an icon container.
set(KANVEL_ICO ${CMAKE_BINARY_DIR}/packaging/kanvel-boxing.ico)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_custom_command(OUTPUT ${KANVEL_ICO}
                   COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/packaging/windows/png_to_ico.py
                           ${CMAKE_SOURCE_DIR}/assets/icon.png ${KANVEL_ICO}
                   DEPENDS ${CMAKE_SOURCE_DIR}/assets/icon.png ${CMAKE_SOURCE_DIR}/packaging/windows/png_to_ico.py
                   VERBATIM)
configure_file(${CMAKE_SOURCE_DIR}/packaging/windows/kanvel-boxing.rc.in ${CMAKE_BINARY_DIR}/packaging/kanvel-boxing.rc @ONLY)
set_source_files_properties(${CMAKE_BINARY_DIR}/packaging/kanvel-boxing.rc PROPERTIES OBJECT_DEPENDS ${KANVEL_ICO})
enable_language(RC)

add_executable(kanvel-boxing WIN32 src/app/entry.cpp ${CMAKE_BINARY_DIR}/packaging/kanvel-boxing.rc)
target_link_libraries(kanvel-boxing PRIVATE SDL2::SDL2main kanvel)
# The C and C++ runtimes and winpthread go into the .exe, so only the four SDL DLLs travel beside it.
target_link_options(kanvel-boxing PRIVATE -static -static-libgcc -static-libstdc++)
target_link_libraries(kanvel PUBLIC ws2_32 iphlpapi)
