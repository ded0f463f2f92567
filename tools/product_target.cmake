# "product": the program, its kernel, platform layer and components, and the developer tools
# (tools/, the demo-song writer among them), without the tests and benchmarks, which the test run
# builds. tools/build.sh builds this target. Every target the build makes by default under the
# product's and the tools' folders belongs to it, so new parts join without a change here; the
# header checks of tools/checks are left to the test run.
function(studio_collect_product_targets dir result)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  set(found)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    get_target_property(excluded ${target} EXCLUDE_FROM_ALL)
    if(NOT excluded AND NOT type STREQUAL "INTERFACE_LIBRARY")
      list(APPEND found ${target})
    endif()
  endforeach()
  get_property(children DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  list(REMOVE_ITEM children ${CMAKE_SOURCE_DIR}/tools/checks)
  foreach(child ${children})
    studio_collect_product_targets(${child} below)
    list(APPEND found ${below})
  endforeach()
  set(${result} ${found} PARENT_SCOPE)
endfunction()

add_custom_target(product)
foreach(folder platform runtime launcher host toolkit klavex quastel tools)
  if(EXISTS ${CMAKE_SOURCE_DIR}/${folder}/CMakeLists.txt)
    studio_collect_product_targets(${CMAKE_SOURCE_DIR}/${folder} parts)
    if(parts)
      add_dependencies(product ${parts})
    endif()
  endif()
endforeach()
