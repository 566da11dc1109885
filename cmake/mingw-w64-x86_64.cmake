# Cross build for 64-bit Windows with Debian's mingw-w64 (posix thread model).
# The runtime is linked in statically so the programs run on a clean Windows.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KOMBA_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KOMBA_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KOMBA_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${KOMBA_MINGW_PREFIX}-windres)
set(CMAKE_AR ${KOMBA_MINGW_PREFIX}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${KOMBA_MINGW_PREFIX}-gcc-ranlib-posix CACHE FILEPATH "")

set(CMAKE_FIND_ROOT_PATH /usr/${KOMBA_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Tests and helper programs of the cross tree run under wine when it is there.
find_program(KOMBA_WINE wine)
if(KOMBA_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${KOMBA_WINE})
endif()
