# Run by CPack on the staged files before it packs them (CPACK_PRE_BUILD_SCRIPTS): strips every
# program and library as Debian's own packages are (dh_strip), also of the compiler's notes in the
# .comment and .note sections that a plain strip keeps.
file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(file ${staged})
  if(IS_SYMLINK "${file}")
    continue()
  endif()
  file(READ "${file}" magic LIMIT 4 HEX)
  if(magic STREQUAL "7f454c46")
    execute_process(COMMAND "${CPACK_VISOR_STRIP}" --remove-section=.comment --remove-section=.note
                            --strip-unneeded "${file}" RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "could not strip ${file}")
    endif()
  endif()
endforeach()
