# Every library is included by its folder's name under src/ ("dataset/adoquery.h"). A library's
# own sources reach all of its headers; other libraries reach only those it lists as PUBLIC, and
# only when they link it: an include of another library's internals, or of a library above, does
# not compile. Both views are folders of links in the build tree pointing back into src/.

cmake_path(SET pixhold_source_root NORMALIZE "${CMAKE_CURRENT_LIST_DIR}/../src")

# pixhold_library_headers(<target> PUBLIC <headers relative to the library's folder...>)
function(pixhold_library_headers target)
  cmake_parse_arguments(ARG "" "" "PUBLIC" ${ARGN})
  file(RELATIVE_PATH folder ${pixhold_source_root} ${CMAKE_CURRENT_SOURCE_DIR})
  set(own ${CMAKE_BINARY_DIR}/include/own/${target})
  set(public ${CMAKE_BINARY_DIR}/include/public/${target})
  file(REMOVE_RECURSE ${own} ${public})
  file(MAKE_DIRECTORY ${own} ${public})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${own}/${folder} SYMBOLIC)
  foreach(header ${ARG_PUBLIC})
    if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${header})
      message(FATAL_ERROR "${target}: no public header ${header} in ${CMAKE_CURRENT_SOURCE_DIR}")
    endif()
    cmake_path(GET header PARENT_PATH subfolder)
    file(MAKE_DIRECTORY ${public}/${folder}/${subfolder})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR}/${header} ${public}/${folder}/${header} SYMBOLIC)
  endforeach()
  target_include_directories(${target} PUBLIC ${public} PRIVATE ${own})
  set_property(TARGET ${target} PROPERTY PIXHOLD_OWN_HEADERS ${own})
endfunction()

# pixhold_reach_internals(<target> <libraries...>): tests, benchmarks and fuzz targets that
# exercise a library from inside reach all of its headers.
function(pixhold_reach_internals target)
  foreach(library ${ARGN})
    target_include_directories(${target} PRIVATE
      $<TARGET_PROPERTY:${library},PIXHOLD_OWN_HEADERS>)
  endforeach()
endfunction()
