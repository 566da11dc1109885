# Test registration in the Windows tree. Every test program is one CTest entry
# run through wine: listing the cases of each program under wine at build time
# would cost a wine start per program and per build.
function(gtest_discover_tests target)
  add_test(NAME ${target} COMMAND ${target} --gtest_brief=1)
  set_tests_properties(${target} PROPERTIES TIMEOUT 600)
endfunction()

# Test areas built for Windows (sound picks its Windows files itself): no pseudo-terminal, escsim
# program, POSIX helper or Qt. tests/windows picks single files from the others.
set(KOMBA_WINDOWS_TEST_AREAS settings markup sound windows)
