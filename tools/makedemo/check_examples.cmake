# Regenerates one demo song from its note list and compares every file with the committed one.
# Inputs: MAKEDEMO (the tool), NOTES (the .notes file), EXAMPLES (the examples folder), WORK (scratch).
get_filename_component(song ${NOTES} NAME_WE)
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${MAKEDEMO} ${NOTES} ${WORK}/${song} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "makedemo failed on ${NOTES}")
endif()
foreach(kind mid pc esq)
  if(NOT EXISTS ${EXAMPLES}/${song}.${kind})
    message(FATAL_ERROR "${EXAMPLES}/${song}.${kind} is missing; run: makedemo ${NOTES} ${EXAMPLES}/${song}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/${song}.${kind} ${EXAMPLES}/${song}.${kind}
                  RESULT_VARIABLE differs)
  if(NOT differs EQUAL 0)
    message(FATAL_ERROR "${EXAMPLES}/${song}.${kind} differs from what makedemo makes from ${NOTES}; "
                        "run: makedemo ${NOTES} ${EXAMPLES}/${song}")
  endif()
endforeach()
