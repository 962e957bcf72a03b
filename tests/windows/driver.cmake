# The console driver and the tests run through it: Windows programs started on a console
# of wine's, without a display, which wine gives them when they run in a pseudo-terminal
# (run-in-pty.sh). The driver's output is shown after the run.

add_library(dezaridu_console_driver STATIC windows/console_driver.cc)
target_include_directories(dezaridu_console_driver PUBLIC ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(dezaridu_console_driver PRIVATE dezaridu_warnings)

add_executable(key_echo windows/key_echo.cc)
target_link_libraries(key_echo PRIVATE dezaridu_warnings)

# dezaridu_add_console_test(NAME SOURCES... PROGRAMS...): a GoogleTest binary run by the
# driver in a pseudo-terminal; each of PROGRAMS (targets) is known to it by its path as a
# macro of the target's name in upper case, with _PROGRAM added.
function(dezaridu_add_console_test name)
  cmake_parse_arguments(T "" "" "SOURCES;PROGRAMS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE dezaridu_console_driver dezaridu_scratch_dir gtest
    gtest_main dezaridu_warnings)
  foreach(program IN LISTS T_PROGRAMS)
    string(TOUPPER ${program} macro)
    target_compile_definitions(${name} PRIVATE "${macro}_PROGRAM=\"$<TARGET_FILE:${program}>\"")
    add_dependencies(${name} ${program})
  endforeach()
  add_test(NAME ${name}
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/windows/run-in-pty.sh ${CMAKE_CROSSCOMPILING_EMULATOR}
      $<TARGET_FILE:${name}> --gtest_brief=1)
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${wine_environment}"
    FIXTURES_REQUIRED wine TIMEOUT 600)
endfunction()

dezaridu_add_console_test(console_driver_tests
  SOURCES windows/console_driver_test.cc
  PROGRAMS key_echo
)

# The editor itself at the console, once the Windows build has it. The key scripts and the
# expected form are those of the whole-program tests in a terminal.
if(TARGET dezaridu)
  dezaridu_add_console_test(editor_console_tests
    SOURCES
      windows/editor_console_test.cc
      e2e/cp437.cc
      e2e/expected_form.cc
      e2e/key_scripts.cc
    PROGRAMS dezaridu
  )
  # The tests read the program's table of the form's fields (app/form_fields.h).
  target_link_libraries(editor_console_tests PRIVATE dezaridu_form_fields)
  # The tests' vocabulary names the keys by the PC's codes (console/pc_keys.h, header only).
  target_include_directories(editor_console_tests PRIVATE ${PROJECT_SOURCE_DIR}/src/console/include)

  # The time to the first screen at a console, never run by CTest: scripts/bench-windows.
  add_executable(dezaridu_windows_first_screen ${PROJECT_SOURCE_DIR}/bench/windows_first_screen.cc
    e2e/cp437.cc e2e/expected_form.cc e2e/key_scripts.cc)
  target_link_libraries(dezaridu_windows_first_screen PRIVATE dezaridu_console_driver
    dezaridu_scratch_dir dezaridu_form_fields dezaridu_warnings)
  target_include_directories(dezaridu_windows_first_screen PRIVATE
    ${PROJECT_SOURCE_DIR}/src/console/include)
  target_compile_definitions(dezaridu_windows_first_screen PRIVATE
    "DEZARIDU_PROGRAM=\"$<TARGET_FILE:dezaridu>\"")
  add_dependencies(dezaridu_windows_first_screen dezaridu)
endif()

# Memory running out anywhere in a session at the console: dezaridu.exe with the
# allocation-failure seam of the terminal's tests (e2e/alloc_fail.cc), swept allocation by
# allocation.
if(TARGET dezaridu)
  add_executable(dezaridu_allocfail ${PROJECT_SOURCE_DIR}/src/app/windows_main.cc
    e2e/alloc_fail.cc)
  target_link_libraries(dezaridu_allocfail PRIVATE dezaridu_app dezaridu_warnings)
  dezaridu_add_console_test(windows_alloc_fail_tests
    SOURCES windows/alloc_fail_test.cc
    PROGRAMS dezaridu_allocfail
  )
endif()
