# The project's layers, lowest first: the platform, then the subsystems in their numbered order.
# A folder may use its own headers and libraries and those of any lower layer, never a higher one
# (cmake/CheckLayers.cmake checks the includes, varnel_library the links).
set(VARNEL_LAYERS
  platform/core platform/paradox platform/db platform/sql platform/ui platform/report platform/win
  lib system forms registers accounting agendas reports reportdata importexport maintenance office
  telvor)

# "folder>layer" pairs refused although the layer is lower: the folder, and every layer above
# it, goes through a layer in between.
set(VARNEL_LAYER_BYPASSES "lib>platform/paradox")

# varnel_layer_rank(<folder, header path or target name> <out>): the index of its layer, -1 for
# none (programs, tools, tests, outside libraries). A second target of a layer's folder is named
# after the layer's target and a suffix ("platform_report_view").
function(varnel_layer_rank path out)
  set(rank -1)
  set(i 0)
  foreach(layer IN LISTS VARNEL_LAYERS)
    string(REPLACE "/" "_" target_name "${layer}")
    if(path STREQUAL layer OR path MATCHES "^${layer}/" OR path STREQUAL target_name
       OR path MATCHES "^${target_name}_[a-z]+$")
      set(rank ${i})
    endif()
    math(EXPR i "${i} + 1")
  endforeach()
  set(${out} ${rank} PARENT_SCOPE)
endfunction()
