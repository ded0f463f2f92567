# The tape signal's sample loop compares only its own counters, which no input steers. Fuzz builds
# do not trace those comparisons: the tracing cost several times the loop and slowed every input.
if(STUDIO_FUZZ)
  set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/tape_signal.cpp PROPERTIES COMPILE_OPTIONS
                              -fno-sanitize-coverage=trace-cmp)
endif()
