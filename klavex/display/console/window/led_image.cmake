# Embeds the console's LED picture (led_image/led.png, drawn by tools/drawled) into klavex_parts.
set(CONSOLE_LED_DIR ${CMAKE_CURRENT_LIST_DIR}/led_image)
file(GLOB CONSOLE_LED_FILES CONFIGURE_DEPENDS ${CONSOLE_LED_DIR}/*.png)
set(CONSOLE_LED_SOURCE ${CMAKE_CURRENT_BINARY_DIR}/display/console/console_led_files.cpp)
add_custom_command(
  OUTPUT ${CONSOLE_LED_SOURCE}
  COMMAND ${CMAKE_COMMAND} -DINPUT_DIR=${CONSOLE_LED_DIR} -DGLOB=*.png -DTABLE=consoleLedFiles
          -DOUTPUT=${CONSOLE_LED_SOURCE} -P ${CMAKE_SOURCE_DIR}/toolkit/embed_files.cmake
  DEPENDS ${CONSOLE_LED_FILES} ${CMAKE_SOURCE_DIR}/toolkit/embed_files.cmake
  COMMENT "Embedding the console's LED picture"
  VERBATIM)
if(TARGET klavex_parts)
  target_sources(klavex_parts PRIVATE ${CONSOLE_LED_SOURCE})
endif()
