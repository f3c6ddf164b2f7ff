# Run by cpack on the staged files, after CPACK_STRIP_FILES has stripped the
# binary: drops the .comment and .note sections that strip leaves (compiler
# version strings), as Debian's own packaging tools do.
file(GLOB_RECURSE staged_binaries "${CPACK_TEMPORARY_DIRECTORY}/*/bin/*")
foreach(binary IN LISTS staged_binaries)
  execute_process(COMMAND objcopy --remove-section=.comment --remove-section=.note "${binary}"
                  COMMAND_ERROR_IS_FATAL ANY)
endforeach()
