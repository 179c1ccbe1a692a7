# Fails when a folder includes a header of a higher layer, or one of a layer it must not reach
# directly (see Layers.cmake). A relative include ("../../lib/X.h") is judged by the file it
# names, as if it had been written from the root.
#
#   cmake -DROOT=<source dir> -P CheckLayers.cmake
include(${CMAKE_CURRENT_LIST_DIR}/Layers.cmake)

if(NOT ROOT)
  message(FATAL_ERROR "CheckLayers.cmake: ROOT is not set")
endif()
# A relative root is taken from the current folder; the globs below need it whole.
get_filename_component(ROOT "${ROOT}" ABSOLUTE)

set(faults)
set(rank 0)
foreach(layer IN LISTS VARNEL_LAYERS)
  file(GLOB_RECURSE sources RELATIVE ${ROOT} ${ROOT}/${layer}/*.h ${ROOT}/${layer}/*.cpp)
  foreach(source IN LISTS sources)
    file(STRINGS ${ROOT}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]([a-z_]+/|\\.)")
    get_filename_component(source_dir "${ROOT}/${source}" DIRECTORY)
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]+)[\">].*" "\\1" header "${line}")
      if(header MATCHES "^\\.")
        # Resolved against the including file's folder, then named from the root.
        get_filename_component(resolved "${header}" ABSOLUTE BASE_DIR "${source_dir}")
        file(RELATIVE_PATH header "${ROOT}" "${resolved}")
      endif()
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
