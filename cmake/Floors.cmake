# The floors of the framework. Each folder is a static library of its own, built on the floors it names, and
# compiled against an include root of its own: a folder of links to its folder and to every folder of the
# floors below it, and nothing else. An include that runs back up names a file the root does not hold, so
# it fails to build. Every header is also compiled on its own against its floor's root, so that a header no
# source of its floor includes is held to the same rule, and a relative include ("../") fails the build.

set(QF_FLOOR_ROOTS ${CMAKE_BINARY_DIR}/floors)

# qf_floor(NAME FOLDERS folder... [SEES folder...] [ON floor...] [LINK library...])
# FOLDERS are compiled into the library qf_NAME; SEES are folders of headers only (resource ids) that the
# floor may include as well; ON names the floors directly below it; LINK libraries from outside the tree.
function(qf_floor name)
  cmake_parse_arguments(F "" "" "FOLDERS;SEES;ON;LINK" ${ARGN})
  set(seen ${F_FOLDERS} ${F_SEES})
  set(libraries)
  foreach(below IN LISTS F_ON)
    get_property(below_seen GLOBAL PROPERTY QF_FLOOR_SEES_${below})
    list(APPEND seen ${below_seen})
    list(APPEND libraries qf_${below})
  endforeach()
  list(REMOVE_DUPLICATES seen)
  set_property(GLOBAL PROPERTY QF_FLOOR_SEES_${name} ${seen})

  set(root ${QF_FLOOR_ROOTS}/${name})
  file(REMOVE_RECURSE ${root})
  foreach(folder IN LISTS seen)
    get_filename_component(parent ${root}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  endforeach()
  set_property(GLOBAL PROPERTY QF_FLOOR_ROOT_${name} ${root})

  set(sources)
  set(headers)
  foreach(folder IN LISTS F_FOLDERS)
    qf_folder_sources(s ${folder})
    list(APPEND sources ${s})
    file(GLOB h CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.h)
    list(APPEND headers ${h})
  endforeach()

  if(sources)
    add_library(qf_${name} STATIC ${sources})
    target_include_directories(qf_${name} PRIVATE ${root})
    target_link_libraries(qf_${name} PUBLIC ${libraries} ${F_LINK})
  else()
    add_library(qf_${name} INTERFACE)
    target_link_libraries(qf_${name} INTERFACE ${libraries} ${F_LINK})
  endif()

  # Each header on its own, and the floor's files read for a relative include, at every build.
  set(checks)
  foreach(header IN LISTS headers)
    if(QF_WIN32 AND header MATCHES "_posix\\.h$")
      continue()
    endif()
    if(NOT QF_WIN32 AND header MATCHES "_win32\\.h$")
      continue()
    endif()
    # A header of the window system's own is Win32-only by its name or by what it includes.
    file(STRINGS ${header} windows REGEX "^#include <windows\\.h>")
    if(NOT QF_WIN32 AND windows)
      continue()
    endif()
    file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${header})
    set(check ${CMAKE_BINARY_DIR}/floor_checks/${relative}.cpp)
    file(CONFIGURE OUTPUT ${check} CONTENT "#include \"${relative}\"\n")
    if(header MATCHES "_avx2\\.h$")
      qf_avx2_source(${check})
    endif()
    list(APPEND checks ${check})
  endforeach()
  set(stamp ${CMAKE_BINARY_DIR}/floor_checks/${name}.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DSTAMP=${stamp} "-DFILES=${sources};${headers}" -P ${CMAKE_SOURCE_DIR}/cmake/NoRelativeIncludes.cmake
    DEPENDS ${sources} ${headers} ${CMAKE_SOURCE_DIR}/cmake/NoRelativeIncludes.cmake
    COMMENT "Checking the includes of the floor ${name}"
    VERBATIM)
  add_library(qf_${name}_checks OBJECT ${checks} ${stamp})
  target_include_directories(qf_${name}_checks PRIVATE ${root})
  target_link_libraries(qf_${name}_checks PRIVATE ${libraries} ${F_LINK})
  if(sources)
    add_dependencies(qf_${name} qf_${name}_checks)
  endif()
endfunction()

# The include root of a floor, for a target built on it from outside the floors (a plug-in module).
function(qf_floor_root target floor)
  get_property(root GLOBAL PROPERTY QF_FLOOR_ROOT_${floor})
  target_include_directories(${target} PRIVATE ${root})
endfunction()
