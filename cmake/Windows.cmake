# What the Windows cross build needs beyond the toolchain file: googletest and
# SQLite compiled for the target, the wine wrapper the tests run through, and the
# system libraries of the Windows platform files.

# googletest from the source Debian ships, built like our own code.
if(NOT TARGET GTest::gtest)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  # Their sources are not held to our warning flags.
  target_compile_options(gtest PRIVATE -w)
  target_compile_options(gtest_main PRIVATE -w)
  if(NOT TARGET GTest::gtest)
    add_library(GTest::gtest ALIAS gtest)
    add_library(GTest::gtest_main ALIAS gtest_main)
  endif()
endif()

# SQLite from Debian's source package, compiled once into the build folder.
set(KOMBA_SQLITE_DIR ${CMAKE_BINARY_DIR}/sqlite)
execute_process(
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/sqlite-win32.sh ${KOMBA_SQLITE_DIR} ${CMAKE_C_COMPILER}
          ${CMAKE_AR}
  RESULT_VARIABLE sqlite_result)
if(NOT sqlite_result EQUAL 0)
  message(FATAL_ERROR "SQLite for Windows could not be built (see the lines above)")
endif()
set(SQLite3_INCLUDE_DIR ${KOMBA_SQLITE_DIR}/include CACHE PATH "" FORCE)
set(SQLite3_LIBRARY ${KOMBA_SQLITE_DIR}/lib/libsqlite3.a CACHE FILEPATH "" FORCE)

# Programs of this tree run under wine in a prefix of its own, never the user's.
if(KOMBA_WINE)
  set(KOMBA_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh ${KOMBA_WINEPREFIX})
endif()

# windows.h without its min/max macros and rarely used parts.
add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)

# The Windows platform files call the registry (advapi32) and SetupAPI.
link_libraries(setupapi advapi32)

# The window needs Qt built for Windows: cmake/qt-mingw.sh makes a static one in a
# cache outside the clone and names its folder (`cmake/qt-mingw.sh --prefix`); the
# build is given that folder in CMAKE_PREFIX_PATH. Its moc, rcc and uic are the build
# machine's own, of the same version. Without it the tree builds no window.
enable_language(RC)
set(QT_HOST_PATH /usr CACHE PATH "The build machine's Qt, whose tools the cross build runs")
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake CACHE PATH "")
# The cross build looks for packages only below its find roots.
list(APPEND CMAKE_FIND_ROOT_PATH ${CMAKE_PREFIX_PATH})
set(KOMBA_WINDOW OFF)
if(CMAKE_PREFIX_PATH)
  find_package(Qt6 QUIET COMPONENTS Widgets)
  if(Qt6Widgets_FOUND)
    set(KOMBA_WINDOW ON)
  endif()
endif()
if(NOT KOMBA_WINDOW)
  message(STATUS "No Qt for Windows in CMAKE_PREFIX_PATH: the window is not built "
                 "(cmake/qt-mingw.sh builds one)")
endif()

# A static Qt links no platform plugin by itself: every program that shows the window
# takes the Windows one, and the offscreen one its tests run on.
function(komba_window_program target)
  qt_import_plugins(${target} INCLUDE Qt6::QWindowsIntegrationPlugin
                    Qt6::QOffscreenIntegrationPlugin)
endfunction()
