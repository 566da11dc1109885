# The simulated ESC as a library only: the tests drive it in-process. Its program
# (escsim) serves a pseudo-terminal and runs on the Linux side of a test.
file(GLOB KOMBA_SIM_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/sim/*.cpp)
list(FILTER KOMBA_SIM_SOURCES EXCLUDE REGEX "(_main|_posix)\\.cpp$")
add_library(komba_sim STATIC ${KOMBA_SIM_SOURCES})
target_include_directories(komba_sim PUBLIC ${CMAKE_SOURCE_DIR})
