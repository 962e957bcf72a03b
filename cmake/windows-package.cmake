# What the Windows build installs and packs: dezaridu.exe, README.txt with CR LF line ends
# and LICENSE, side by side at the top of dezaridu-VERSION-win64.zip (cpack, or
# `bash scripts/windows-zip` from Debian).
configure_file(packaging/windows/README.txt ${PROJECT_BINARY_DIR}/README.txt @ONLY
  NEWLINE_STYLE CRLF)
# The licence too, for Notepad before Windows 10 1809, which shows LF line ends as one line.
configure_file(LICENSE ${PROJECT_BINARY_DIR}/LICENSE @ONLY NEWLINE_STYLE CRLF)
install(FILES ${PROJECT_BINARY_DIR}/README.txt ${PROJECT_BINARY_DIR}/LICENSE DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME dezaridu)
set(CPACK_PACKAGE_FILE_NAME dezaridu-${PROJECT_VERSION}-win64)
# The files at the top of the zip: Windows' "Extract all" makes the folder itself.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_STRIP_FILES ON)
include(CPack)
