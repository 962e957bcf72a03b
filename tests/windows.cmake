# The tests of the Windows build: the unit tests of the pure libraries, cross-built with
# GoogleTest from Debian's sources and run under wine (the cross-compiling emulator). Tests
# that need termios, a terminal emulator library or the POSIX file system stay in the POSIX
# build; the console driver's tests run under wine in a pseudo-terminal of their own.

set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(${DEZARIDU_GOOGLETEST_SOURCE} ${CMAKE_CURRENT_BINARY_DIR}/googletest
  EXCLUDE_FROM_ALL SYSTEM)

# wine in a prefix of the build's own, never the user's ~/.wine: no display, no messages,
# and no offer to install its .NET and browser engines. Its server's directory (wine-XXXXXX,
# which outlives the server for the prefix's next run) goes into the build too, not /tmp.
set(wine_prefix ${PROJECT_BINARY_DIR}/wine-prefix)
set(wine_temporary ${PROJECT_BINARY_DIR}/wine-tmp)
file(MAKE_DIRECTORY ${wine_temporary})
set(wine_environment WINEPREFIX=${wine_prefix} TMPDIR=${wine_temporary} WINEDEBUG=-all
  WINEDLLOVERRIDES=mscoree,mshtml= DISPLAY=)

# The prefix is made once, before any test, so that tests running side by side do not race
# to make it.
add_test(NAME wine_prefix
  COMMAND ${CMAKE_COMMAND} -E env ${wine_environment} ${CMAKE_CROSSCOMPILING_EMULATOR}
    wineboot --init)
set_tests_properties(wine_prefix PROPERTIES FIXTURES_SETUP wine TIMEOUT 300)
# After the last test, the wait for wine's server to end: nothing of wine is left running.
find_program(DEZARIDU_WINESERVER NAMES wineserver64 wineserver PATHS /usr/lib/wine
  NO_CMAKE_FIND_ROOT_PATH)
if(DEZARIDU_WINESERVER)
  add_test(NAME wine_server_end
    COMMAND ${CMAKE_COMMAND} -E env ${wine_environment} ${DEZARIDU_WINESERVER} --wait)
  set_tests_properties(wine_server_end PROPERTIES FIXTURES_CLEANUP wine)
endif()

# The console driver and the whole-program tests of dezaridu.exe at a console.
include(windows/driver.cmake)

# dezaridu_add_test(NAME SOURCES... LIBS ...): one GoogleTest binary, one CTest test. Each
# test case of its own would start wine once per case, which costs more than the cases do.
function(dezaridu_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} gtest gtest_main dezaridu_warnings)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${wine_environment}"
    FIXTURES_REQUIRED wine TIMEOUT 300)
endfunction()

dezaridu_add_test(support_tests SOURCES support/fatal_error_test.cc LIBS dezaridu_support)
dezaridu_add_test(console_tests
  SOURCES
    console/glyphs_test.cc
    console/key_decoder_test.cc
    console/key_reader_test.cc
    console/screen_buffer_test.cc
  LIBS dezaridu_console
)
dezaridu_add_test(editor_tests
  SOURCES editor/field_editor_keys_test.cc editor/field_editor_session_test.cc
  LIBS dezaridu_editor
)
dezaridu_add_test(platform_tests
  SOURCES
    platform/windows/command_line_test.cc
    platform/windows/console_cells_test.cc
    platform/windows/console_keys_test.cc
    platform/windows/console_terminal_test.cc
  LIBS dezaridu_platform dezaridu_app
)
# A close ends the run for good: the test of the console's events runs on its own.
dezaridu_add_test(console_events_tests
  SOURCES platform/windows/console_events_test.cc
  LIBS dezaridu_platform
)
# The settings files on Windows' own file system, in directories of the wine prefix.
dezaridu_add_test(windows_files_tests
  SOURCES platform/windows/file_system_test.cc
  LIBS dezaridu_platform dezaridu_settings dezaridu_scratch_dir
)

# The whole run without a terminal, on the file system held in memory, and the form.
if(TARGET dezaridu_app)
  dezaridu_add_test(app_tests
    SOURCES app/form_test.cc app/whole_run_test.cc
    LIBS dezaridu_app
  )
endif()

# The zip a sysop downloads: packed by cpack from this build, its listing, README.txt's line
# ends and dezaridu.exe's imports checked.
if(TARGET dezaridu)
  add_test(NAME windows_zip
    COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${PROJECT_BINARY_DIR} -DVERSION=${PROJECT_VERSION}
      -DCPACK=${CMAKE_CPACK_COMMAND} -DOBJDUMP=${CMAKE_OBJDUMP}
      -P ${CMAKE_CURRENT_SOURCE_DIR}/windows/zip_test.cmake)
  set_tests_properties(windows_zip PROPERTIES TIMEOUT 300 RESOURCE_LOCK windows_package)

  # dezaridu.exe run under wine with keys from a file, its output and files read back.
  add_executable(windows_program_tests windows/program_test.cc)
  target_link_libraries(windows_program_tests PRIVATE dezaridu_scratch_dir gtest dezaridu_warnings)
  target_compile_definitions(windows_program_tests PRIVATE DEZARIDU_VERSION="${PROJECT_VERSION}")
  add_dependencies(windows_program_tests dezaridu)
  add_test(NAME windows_program_tests
    COMMAND windows_program_tests --gtest_brief=1 $<TARGET_FILE:dezaridu>)
  set_tests_properties(windows_program_tests PROPERTIES ENVIRONMENT "${wine_environment}"
    FIXTURES_REQUIRED wine TIMEOUT 300)
endif()
