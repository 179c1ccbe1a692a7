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

# Rules and windows. The layers named here are windows as a whole; a subsystem above forms keeps
# its rules in a second target `<layer target>_rules` (data modules, record checks, services that
# an import, a maintenance run or a year-end call without any window) and its windows in the
# layer's own target. lib and system, which nearly everything uses, are the other way round: the
# layer's own target holds the rules and a second target `<layer target>_widgets` the controls and
# windows; so does platform/report, whose own target is the engine (it paints with Qt Gui) and
# whose second targets `platform_report_view` and `platform_report_designer` are its windows.
# platform/ui lends its message door and its RTF reader and writer to the rules in
# `platform_ui_rules`. A rules target compiles without widgets: no header it reaches, however
# deep, is a widget header, and no library it reaches through any chain of links brings widgets
# (cmake/CheckLayers.cmake).
set(VARNEL_WINDOW_LAYERS platform/ui forms)
set(VARNEL_RULES_LAYERS platform/report lib system)
# Qt's widget modules and the forms that uic generates.
set(VARNEL_WIDGET_HEADERS "^(QtWidgets|QtPrintSupport|QtSvgWidgets|QtOpenGLWidgets|QtCharts)(/|$)|^ui_[^/]*\\.h$")

# varnel_rules_target(<target> <out>): whether the target holds rules that must compile and link
# without widgets.
function(varnel_rules_target target out)
  set(rules FALSE)
  if(target MATCHES "_rules$")
    set(rules TRUE)
  else()
    foreach(layer IN LISTS VARNEL_RULES_LAYERS)
      string(REPLACE "/" "_" layer_target "${layer}")
      if(target STREQUAL layer_target)
        set(rules TRUE)
      endif()
    endforeach()
  endif()
  set(${out} ${rules} PARENT_SCOPE)
endfunction()

# varnel_widget_library(<library as linked> <out>): whether the library itself brings widgets: a
# widget module of Qt, a target of a window layer, a second target of a layer whose own target
# holds the rules (lib_widgets, platform_report_view), or the windows target of a subsystem above
# forms. (What it links in turn is followed by the check.)
function(varnel_widget_library library out)
  string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" library "${library}")
  set(widgets FALSE)
  if(library MATCHES "^Qt6?::(Widgets|PrintSupport|SvgWidgets|OpenGLWidgets|Charts)$")
    set(widgets TRUE)
  else()
    varnel_layer_rank("${library}" rank)
    varnel_layer_rank(forms forms_rank)
    varnel_rules_target("${library}" rules)
    if(rank GREATER_EQUAL 0 AND NOT rules)
      list(GET VARNEL_LAYERS ${rank} layer)
      # list(FIND), not IN_LIST: the layer check runs as a script, under the old policies.
      list(FIND VARNEL_WINDOW_LAYERS "${layer}" window_layer)
      list(FIND VARNEL_RULES_LAYERS "${layer}" rules_layer)
      if(window_layer GREATER_EQUAL 0 OR rank GREATER forms_rank OR rules_layer GREATER_EQUAL 0)
        set(widgets TRUE)
      endif()
    endif()
  endif()
  set(${out} ${widgets} PARENT_SCOPE)
endfunction()
