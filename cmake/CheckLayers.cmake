# Fails when a folder includes a header of a higher layer, or one of a layer it must not reach
# directly (see Layers.cmake). Every include is judged by the file it names once resolved as the
# compiler finds it: beside the including file when it is there (or the path starts with "."),
# else from the root; ".." anywhere in the path is followed ("lib/../registers/X.h" is
# registers/X.h). The <header> entries of Qt Designer forms count as includes of the form's
# folder, since the generated code includes them.
#
#   cmake -DROOT=<source dir> -P CheckLayers.cmake
include(${CMAKE_CURRENT_LIST_DIR}/Layers.cmake)

if(NOT ROOT)
  message(FATAL_ERROR "CheckLayers.cmake: ROOT is not set")
endif()
# A relative root is taken from the current folder; the globs below need it whole.
get_filename_component(ROOT "${ROOT}" ABSOLUTE)

# varnel_resolve_include(<header as written> <folder of the including file> <out>): the header's
# path from the root, or empty when it lies outside the root.
function(varnel_resolve_include header source_dir out)
  if(header MATCHES "^\\." OR EXISTS "${source_dir}/${header}")
    get_filename_component(resolved "${header}" ABSOLUTE BASE_DIR "${source_dir}")
  else()
    get_filename_component(resolved "${header}" ABSOLUTE BASE_DIR "${ROOT}")
  endif()
  file(RELATIVE_PATH relative "${ROOT}" "${resolved}")
  if(relative MATCHES "^\\.\\./" OR relative STREQUAL "..")
    set(relative "")
  endif()
  set(${out} "${relative}" PARENT_SCOPE)
endfunction()

set(faults)
set(rank 0)
foreach(layer IN LISTS VARNEL_LAYERS)
  file(GLOB_RECURSE sources RELATIVE ${ROOT} ${ROOT}/${layer}/*.h ${ROOT}/${layer}/*.cpp ${ROOT}/${layer}/*.ui)
  foreach(source IN LISTS sources)
    get_filename_component(source_dir "${ROOT}/${source}" DIRECTORY)
    set(headers)
    if(source MATCHES "\\.ui$")
      # A form's promoted widgets: the generated code includes each <header> from the build
      # folder, so the path is read from the root.
      file(STRINGS ${ROOT}/${source} lines REGEX "<header[^>]*>[^<]+</header>")
      foreach(line IN LISTS lines)
        string(REGEX REPLACE ".*<header[^>]*>[ \t]*([^< \t]+)[ \t]*</header>.*" "\\1" header "${line}")
        get_filename_component(resolved "${header}" ABSOLUTE BASE_DIR "${ROOT}")
        file(RELATIVE_PATH header "${ROOT}" "${resolved}")
        list(APPEND headers "${header}")
      endforeach()
    else()
      file(STRINGS ${ROOT}/${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
      foreach(line IN LISTS lines)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]+)[\">].*" "\\1" header "${line}")
        varnel_resolve_include("${header}" "${source_dir}" header)
        if(header)
          list(APPEND headers "${header}")
        endif()
      endforeach()
    endif()
    foreach(header IN LISTS headers)
      varnel_layer_rank("${header}" header_rank)
      if(header_rank GREATER rank)
        list(APPEND faults "${source}: ${layer} includes ${header} of a higher layer")
      endif()
      # A pair "from>to" holds for the folder and every layer above it.
      foreach(pair IN LISTS VARNEL_LAYER_BYPASSES)
        string(REPLACE ">" ";" pair "${pair}")
        list(GET pair 0 from)
        list(GET pair 1 to)
        varnel_layer_rank("${from}" from_rank)
        if(NOT rank LESS from_rank AND header MATCHES "^${to}/")
          list(APPEND faults "${source}: ${layer} reaches ${header} directly")
        endif()
      endforeach()
    endforeach()
  endforeach()
  math(EXPR rank "${rank} + 1")
endforeach()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "Layer check failed:\n  ${text}")
endif()
