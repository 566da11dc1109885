# Platform files are named *_posix.cpp / *_win32.cpp. A target lists the files of
# both platforms; this is the one place that picks the set of the platform built.
function(komba_platform_sources out)
  set(files ${ARGN})
  if(WIN32)
    list(FILTER files EXCLUDE REGEX "_posix\\.cpp$")
  else()
    list(FILTER files EXCLUDE REGEX "_win32\\.cpp$")
  endif()
  set(${out} ${files} PARENT_SCOPE)
endfunction()
