# The command-line tests run the built tool; they find it through this path.
if(TARGET test_cli)
  add_dependencies(test_cli quillmo-cli)
  target_compile_definitions(test_cli PRIVATE QUILLMO_CLI_PATH="$<TARGET_FILE:quillmo-cli>")
endif()
