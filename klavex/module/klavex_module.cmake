# The component library links the runtime whole. CMake refuses a library that reaches one target
# in two forms, so klavex_parts hands the runtime to its users in that same whole form.
if(TARGET klavex_parts)
  get_target_property(klavex_parts_links klavex_parts INTERFACE_LINK_LIBRARIES)
  list(TRANSFORM klavex_parts_links REPLACE "^runtime$" "$<LINK_LIBRARY:WHOLE_ARCHIVE,runtime>")
  set_property(TARGET klavex_parts PROPERTY INTERFACE_LINK_LIBRARIES "${klavex_parts_links}")
endif()
