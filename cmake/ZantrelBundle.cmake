# zantrel_vst3_bundle(<Name> SOURCES <files...> [LIBRARIES <libs...>] [DEFINITIONS <defs...>]
#                     [RESOURCES <files...>])
#
# Builds ${ZANTREL_VST3_DIR}/<Name>.vst3/Contents/<arch>-linux/<Name>.so, a
# self-contained plug-in module: the DSP core and our SDK layer are linked in
# statically, and only the three entry points a host looks up are exported.
# RESOURCES are copied into Contents/Resources (UI descriptions).
set(ZANTREL_VST3_EXPORTS ${CMAKE_CURRENT_LIST_DIR}/zantrel_vst3_exports.map)

function(zantrel_vst3_bundle name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LIBRARIES;DEFINITIONS;RESOURCES")
  set(contents ${ZANTREL_VST3_DIR}/${name}.vst3/Contents)
  add_library(${name} MODULE ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_LIBRARIES} zantrel_dsp zantrel_vst3_sdk)
  target_compile_definitions(${name} PRIVATE ${arg_DEFINITIONS})
  target_compile_options(${name} PRIVATE -fvisibility=hidden -fvisibility-inlines-hidden)
  # The module entry lives in the SDK archive and nothing references it, so ask for it by name.
  target_link_options(${name} PRIVATE
    -Wl,--version-script=${ZANTREL_VST3_EXPORTS}
    -Wl,--undefined=ModuleEntry -Wl,--undefined=ModuleExit)
  # Under clang's sanitizers the runtime lives in the loading program.
  if(NOT ZANTREL_FUZZ)
    target_link_options(${name} PRIVATE -Wl,--no-undefined)
  endif()
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    OUTPUT_NAME ${name}
    LIBRARY_OUTPUT_DIRECTORY ${contents}/${CMAKE_SYSTEM_PROCESSOR}-linux
    LINK_DEPENDS ${ZANTREL_VST3_EXPORTS})
  file(MAKE_DIRECTORY ${contents}/Resources)
  foreach(resource ${arg_RESOURCES})
    get_filename_component(resource_name ${resource} NAME)
    configure_file(${resource} ${contents}/Resources/${resource_name} COPYONLY)
  endforeach()
  set_property(GLOBAL APPEND PROPERTY ZANTREL_VST3_BUNDLES ${name})
endfunction()
