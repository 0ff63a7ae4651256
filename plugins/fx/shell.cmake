# The effect family's host-independent pieces: parameter layout and value text.
add_library(zantrel_fx_shell STATIC
  ${CMAKE_CURRENT_LIST_DIR}/fx_block.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fx_meters.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fx_params.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fx_value_text.cpp)
target_link_libraries(zantrel_fx_shell PUBLIC zantrel_dsp zantrel_plugin_common zantrel_vst3_abi)
