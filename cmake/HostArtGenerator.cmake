# The art generator of a cross build, compiled with the build machine's compiler
# against the build machine's Qt (the one whose moc and rcc the cross build runs)
# and run there. Sets KOMBA_ARTGEN_COMMAND and KOMBA_ARTGEN_DEPENDS for the drawing
# step. Expects KOMBA_ARTDRAW_SRC (file names in app/art) from the caller.
find_program(KOMBA_HOST_CXX NAMES c++ g++ REQUIRED)
find_program(KOMBA_HOST_PKG_CONFIG NAMES pkg-config REQUIRED)
execute_process(
  COMMAND ${KOMBA_HOST_PKG_CONFIG} --cflags --libs Qt6Gui
  OUTPUT_VARIABLE host_qt_flags
  OUTPUT_STRIP_TRAILING_WHITESPACE
  RESULT_VARIABLE host_qt_result)
if(NOT host_qt_result EQUAL 0)
  message(FATAL_ERROR "The build machine's Qt 6 Gui is needed to draw the artwork "
                      "(qt6-base-dev; run scripts/setup)")
endif()
separate_arguments(host_qt_flags UNIX_COMMAND "${host_qt_flags}")

set(host_art_dir ${CMAKE_BINARY_DIR}/host)
set(art_sources ${CMAKE_SOURCE_DIR}/app/art/artgen_main.cpp)
set(art_headers)
foreach(file ${KOMBA_ARTDRAW_SRC})
  list(APPEND art_sources ${CMAKE_SOURCE_DIR}/app/art/${file})
  string(REGEX REPLACE "\\.cpp$" ".h" header ${file})
  list(APPEND art_headers ${CMAKE_SOURCE_DIR}/app/art/${header})
endforeach()

# Qt is built with -reduce-relocations: code using it must be position independent.
add_custom_command(
  OUTPUT ${host_art_dir}/komba_artgen
  COMMAND ${CMAKE_COMMAND} -E make_directory ${host_art_dir}
  COMMAND ${KOMBA_HOST_CXX} -std=c++17 -O2 -fPIC -Wall -Wextra -I${CMAKE_SOURCE_DIR}
          ${art_sources} ${host_qt_flags} -o ${host_art_dir}/komba_artgen
  DEPENDS ${art_sources} ${art_headers}
  COMMENT "Building the art generator for the build machine"
  VERBATIM)
set(KOMBA_ARTGEN_COMMAND ${host_art_dir}/komba_artgen)
set(KOMBA_ARTGEN_DEPENDS ${host_art_dir}/komba_artgen)
