# CMake toolchain for 64-bit Windows with Debian's MinGW-w64 (the posix thread model, for std::thread).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(KANVEL_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KANVEL_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KANVEL_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${KANVEL_MINGW}-windres)
set(CMAKE_AR ${KANVEL_MINGW}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${KANVEL_MINGW}-gcc-ranlib-posix CACHE FILEPATH "")
# Libraries and headers come from the cross compiler's own root and from the prefix of the
# libraries built for Windows (KANVEL_WINDOWS_PREFIX), never from the build machine's /usr.
set(CMAKE_FIND_ROOT_PATH /usr/${KANVEL_MINGW} ${KANVEL_WINDOWS_PREFIX})
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KANVEL_WINDOWS_PREFIX)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
