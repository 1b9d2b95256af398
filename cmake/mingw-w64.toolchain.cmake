# Cross build of the Windows (x86-64) executable with Debian's MinGW-w64 compiler:
#
#   cmake -S . -B build/windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.toolchain.cmake
#
# The posix flavour of the compiler brings std::thread and std::mutex (through
# winpthread). Nothing of the build host is searched: the Linux Boost, nlohmann/json
# and stb packages are reached as headers only, through a folder of links that
# the project sets up (cmake/HeaderOnlyDependencies.cmake), so no glibc header or Linux
# library gets into the build. The tests run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VSD_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VSD_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VSD_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${VSD_MINGW_TRIPLET}-windres)
set(CMAKE_STRIP ${VSD_MINGW_TRIPLET}-strip CACHE FILEPATH "strip for Windows executables")

set(CMAKE_FIND_ROOT_PATH /usr/${VSD_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Test programs (and GoogleTest's discovery) run through Wine.
find_program(VSD_WINE wine)
if(VSD_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VSD_WINE})
endif()
