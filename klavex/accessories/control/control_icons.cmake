# Embeds the toolbar icons (icons/*.png, drawn by tools/drawart) into klavex_parts.
set(CONTROL_ICON_DIR ${CMAKE_CURRENT_LIST_DIR}/icons)
file(GLOB CONTROL_ICON_FILES CONFIGURE_DEPENDS ${CONTROL_ICON_DIR}/*.png)
set(CONTROL_ICON_SOURCE ${CMAKE_CURRENT_BINARY_DIR}/accessories/control/control_icon_files.cpp)
add_custom_command(
  OUTPUT ${CONTROL_ICON_SOURCE}
  COMMAND ${CMAKE_COMMAND} -DINPUT_DIR=${CONTROL_ICON_DIR} -DGLOB=*.png -DTABLE=controlIconFiles
          -DOUTPUT=${CONTROL_ICON_SOURCE} -P ${CMAKE_SOURCE_DIR}/toolkit/embed_files.cmake
  DEPENDS ${CONTROL_ICON_FILES} ${CMAKE_SOURCE_DIR}/toolkit/embed_files.cmake
  COMMENT "Embedding the toolbar icons"
  VERBATIM)
if(TARGET klavex_parts)
  target_sources(klavex_parts PRIVATE ${CONTROL_ICON_SOURCE})
endif()
