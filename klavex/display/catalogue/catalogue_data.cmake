# Embeds the catalogue's data files (data/*.txt) into klavex_parts as byte arrays.
# Included by klavex/CMakeLists.txt, it adds the rule; run with -P, it writes the source.
if(CMAKE_SCRIPT_MODE_FILE)
  file(GLOB files RELATIVE ${INPUT_DIR} ${INPUT_DIR}/*.txt)
  list(SORT files)
  set(body "// Generated from klavex/display/catalogue/data; do not edit.\n")
  string(APPEND body "#include \"klavex/display/catalogue/catalogue_files.h\"\n\nnamespace {\n")
  set(entries "")
  set(index 0)
  foreach(name ${files})
    file(READ ${INPUT_DIR}/${name} hex HEX)
    string(LENGTH "${hex}" hexLength)
    math(EXPR size "${hexLength} / 2")
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    # Line breaks keep the generated lines short.
    string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){32})" "\\1\n" bytes "${bytes}")
    string(APPEND body "const unsigned char file${index}[] = {\n${bytes}0};\n")
    string(APPEND entries "    {\"${name}\", reinterpret_cast<const char *>(file${index}), ${size}},\n")
    math(EXPR index "${index} + 1")
  endforeach()
  string(APPEND body "} // namespace\n\nconst CatalogueFile catalogueFiles[] = {\n${entries}    {nullptr, nullptr, 0}};\n")
  string(APPEND body "const std::size_t catalogueFileCount = ${index};\n")
  file(WRITE ${OUTPUT}.tmp "${body}")
  file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
  file(REMOVE ${OUTPUT}.tmp)
  return()
endif()

set(CATALOGUE_DATA_DIR ${CMAKE_CURRENT_LIST_DIR}/data)
file(GLOB CATALOGUE_DATA_FILES CONFIGURE_DEPENDS ${CATALOGUE_DATA_DIR}/*.txt)
set(CATALOGUE_DATA_SOURCE ${CMAKE_CURRENT_BINARY_DIR}/display/catalogue/catalogue_data.cpp)
add_custom_command(
  OUTPUT ${CATALOGUE_DATA_SOURCE}
  COMMAND ${CMAKE_COMMAND} -DINPUT_DIR=${CATALOGUE_DATA_DIR} -DOUTPUT=${CATALOGUE_DATA_SOURCE}
          -P ${CMAKE_CURRENT_LIST_DIR}/catalogue_data.cmake
  DEPENDS ${CATALOGUE_DATA_FILES} ${CMAKE_CURRENT_LIST_DIR}/catalogue_data.cmake
  COMMENT "Embedding the LED message catalogue's data files"
  VERBATIM)
if(TARGET klavex_parts)
  target_sources(klavex_parts PRIVATE ${CATALOGUE_DATA_SOURCE})
endif()
