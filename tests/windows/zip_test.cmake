# Packs the Windows build's zip with cpack and checks what a sysop unpacks: exactly
# dezaridu.exe, README.txt and LICENSE; README.txt with CR LF line ends only; dezaridu.exe
# importing nothing but Windows' own DLLs.
#
#   cmake -DBUILD_DIR=... -DVERSION=... -DCPACK=... -DOBJDUMP=... -P zip_test.cmake
set(out ${BUILD_DIR}/zip-test)
file(REMOVE_RECURSE ${out})
file(MAKE_DIRECTORY ${out}/unpacked)
execute_process(COMMAND ${CPACK} -G ZIP -B ${out} WORKING_DIRECTORY ${BUILD_DIR}
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
set(zip ${out}/dezaridu-${VERSION}-win64.zip)
if(NOT result EQUAL 0 OR NOT EXISTS ${zip})
  message(FATAL_ERROR "cpack made no ${zip}:\n${output}")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} -E tar tf ${zip} OUTPUT_VARIABLE listing
  RESULT_VARIABLE result)
string(REPLACE "\n" ";" listing "${listing}")
list(REMOVE_ITEM listing "")
list(SORT listing)
if(NOT result EQUAL 0 OR NOT listing STREQUAL "LICENSE;README.txt;dezaridu.exe")
  message(FATAL_ERROR "The zip holds [${listing}], not [LICENSE;README.txt;dezaridu.exe]")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${zip} WORKING_DIRECTORY ${out}/unpacked)

# Every LF of the texts comes after a CR, and there are lines.
foreach(text README.txt LICENSE)
  file(READ ${out}/unpacked/${text} hex HEX)
  string(REGEX MATCHALL ".." bytes "${hex}")
  set(previous "")
  set(lines 0)
  foreach(byte IN LISTS bytes)
    if(byte STREQUAL "0a")
      if(NOT previous STREQUAL "0d")
        message(FATAL_ERROR "${text} has a line end without CR (line ${lines})")
      endif()
      math(EXPR lines "${lines} + 1")
    endif()
    set(previous ${byte})
  endforeach()
  if(lines LESS 10 OR NOT previous STREQUAL "0a")
    message(FATAL_ERROR "${text} has ${lines} lines, the last one unended")
  endif()
endforeach()
file(READ ${out}/unpacked/README.txt readme)
foreach(expected "dezaridu ${VERSION} for Windows" "dezaridu.exe MG.CFG" "Ctrl-F10")
  string(FIND "${readme}" "${expected}" at)
  if(at LESS 0)
    message(FATAL_ERROR "README.txt does not say \"${expected}\"")
  endif()
endforeach()

# Linked statically: only the system's own DLLs, which every Windows has.
execute_process(COMMAND ${OBJDUMP} -p ${out}/unpacked/dezaridu.exe OUTPUT_VARIABLE headers
  RESULT_VARIABLE result)
string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${headers}")
if(NOT result EQUAL 0 OR NOT imports)
  message(FATAL_ERROR "objdump read no imports of dezaridu.exe")
endif()
foreach(import IN LISTS imports)
  string(TOLOWER "${import}" import)
  if(NOT import MATCHES "^dll name: (kernel32|msvcrt|user32|advapi32)\\.dll$")
    message(FATAL_ERROR "dezaridu.exe needs a DLL that Windows does not bring: ${import}")
  endif()
endforeach()
# The zip's program is stripped: no debugging sections left.
execute_process(COMMAND ${OBJDUMP} -h ${out}/unpacked/dezaridu.exe OUTPUT_VARIABLE sections)
if(sections MATCHES "\\.debug_")
  message(FATAL_ERROR "dezaridu.exe in the zip is not stripped")
endif()
message(STATUS "Zip ${zip}: ${listing}; imports: ${imports}")
file(REMOVE_RECURSE ${out})
