# What the Windows build installs and packs: dezaridu.exe, README.txt with CR LF line ends
# and LICENSE, side by side in the folder dezaridu-VERSION-win64 of
# dezaridu-VERSION-win64.zip (cpack, or `bash scripts/windows-zip` from Debian).
configure_file(packaging/windows/README.txt ${PROJECT_BINARY_DIR}/README.txt @ONLY
  NEWLINE_STYLE CRLF)
# The licence too, for Notepad before Windows 10 1809, which shows LF line ends as one line.
configure_file(LICENSE ${PROJECT_BINARY_DIR}/LICENSE @ONLY NEWLINE_STYLE CRLF)
install(FILES ${PROJECT_BINARY_DIR}/README.txt ${PROJECT_BINARY_DIR}/LICENSE DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME dezaridu)
set(CPACK_PACKAGE_FILE_NAME dezaridu-${PROJECT_VERSION}-win64)
# The files in a folder of their own, so that a zip unpacked in the game's directory (by a
# tool that makes no folder of its own) puts no README.txt or LICENSE among its files.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
