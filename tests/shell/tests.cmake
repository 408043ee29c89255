# The desktop entry and the metainfo file are checked by the desktop's own
# validators when they are installed.
find_program(QUILLMO_APPSTREAMCLI appstreamcli)
if(QUILLMO_APPSTREAMCLI)
  add_test(NAME shell_metainfo_valid
           COMMAND ${QUILLMO_APPSTREAMCLI} validate --no-net
                   ${CMAKE_SOURCE_DIR}/resources/desktop/app.quillmo.Quillmo.metainfo.xml)
  set_tests_properties(shell_metainfo_valid PROPERTIES LABELS shell)
endif()
find_program(QUILLMO_DESKTOP_FILE_VALIDATE desktop-file-validate)
if(QUILLMO_DESKTOP_FILE_VALIDATE)
  add_test(NAME shell_desktop_entry_valid
           COMMAND ${QUILLMO_DESKTOP_FILE_VALIDATE}
                   ${CMAKE_SOURCE_DIR}/resources/desktop/app.quillmo.Quillmo.desktop)
  set_tests_properties(shell_desktop_entry_valid PROPERTIES LABELS shell)
endif()
# The program answers --help and --version without a display.
add_test(NAME shell_cli_version COMMAND quillmo --version)
set_tests_properties(shell_cli_version PROPERTIES LABELS shell ENVIRONMENT "DISPLAY=;WAYLAND_DISPLAY="
                     PASS_REGULAR_EXPRESSION "^Quillmo ${PROJECT_VERSION}")
add_test(NAME shell_cli_help COMMAND quillmo --help)
set_tests_properties(shell_cli_help PROPERTIES LABELS shell ENVIRONMENT "DISPLAY=;WAYLAND_DISPLAY="
                     PASS_REGULAR_EXPRESSION "Usage: quillmo \\[options\\] \\[FILE\\].*--library <DIR>")
