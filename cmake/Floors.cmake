# The floors of the framework. Each folder is a static library of its own, built on the floors it names, and
# compiled against an include root of its own: a folder of links to its folder and to every folder of the
# floors below it, and nothing else. An include that runs back up names a file the root does not hold, so
# it fails to build. Every header is also compiled on its own against its floor's root, so that a header no
# source of its floor includes is held to the same rule; and at every build cmake/FloorRules.cmake reads the
# floor's files for what would get past the root: a relative include ("../"), or a declaration of a type that
# a floor above defines (struct X;), which names what the floor cannot see.

set(QF_FLOOR_ROOTS ${CMAKE_BINARY_DIR}/floors)

# qf_floor(NAME FOLDERS folder... [ON floor...] [LINK library...])
# FOLDERS are compiled into the library qf_NAME; ON names the floors directly below it; LINK libraries from
# outside the tree.
function(qf_floor name)
  cmake_parse_arguments(F "" "" "FOLDERS;ON;LINK" ${ARGN})
  set(seen ${F_FOLDERS})
  set(libraries)
  foreach(below IN LISTS F_ON)
    get_property(below_seen GLOBAL PROPERTY QF_FLOOR_SEES_${below})
    list(APPEND seen ${below_seen})
    list(APPEND libraries qf_${below})
  endforeach()
  list(REMOVE_DUPLICATES seen)
  set_property(GLOBAL PROPERTY QF_FLOOR_SEES_${name} ${seen})
  set_property(GLOBAL APPEND PROPERTY QF_FLOORS ${name})
  set_property(GLOBAL APPEND PROPERTY QF_FLOOR_FOLDERS ${F_FOLDERS})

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

  # Each header on its own, and the floor's files read by the floor rules (qf_floor_rules, below).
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
  set_property(GLOBAL PROPERTY QF_FLOOR_FILES_${name} ${sources} ${headers})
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

# The arguments of cmake/FloorRules.cmake for a floor, but its files: the floors' folders it sees and the
# others', each a list joined by "|".
function(qf_floor_rule_arguments out floor)
  get_property(seen GLOBAL PROPERTY QF_FLOOR_SEES_${floor})
  get_property(unseen GLOBAL PROPERTY QF_FLOOR_FOLDERS)
  list(REMOVE_ITEM unseen ${seen})
  list(JOIN seen "|" seen)
  list(JOIN unseen "|" unseen)
  set(${out} -DSOURCE=${CMAKE_SOURCE_DIR} -DSEEN=${seen} -DUNSEEN=${unseen} PARENT_SCOPE)
endfunction()

# The floor rules of every floor, once every floor is known (at the end of the top folder): each floor's
# check reruns when a file of any floor changes, since a type it declares may move.
function(qf_floor_rules)
  get_property(floors GLOBAL PROPERTY QF_FLOORS)
  set(every)
  foreach(floor IN LISTS floors)
    get_property(files GLOBAL PROPERTY QF_FLOOR_FILES_${floor})
    list(APPEND every ${files})
  endforeach()
  foreach(floor IN LISTS floors)
    get_property(files GLOBAL PROPERTY QF_FLOOR_FILES_${floor})
    qf_floor_rule_arguments(arguments ${floor})
    set(stamp ${CMAKE_BINARY_DIR}/floor_checks/${floor}.stamp)
    add_custom_command(OUTPUT ${stamp}
      COMMAND ${CMAKE_COMMAND} -DSTAMP=${stamp} "-DFILES=${files}" ${arguments}
              -P ${CMAKE_SOURCE_DIR}/cmake/FloorRules.cmake
      DEPENDS ${every} ${CMAKE_SOURCE_DIR}/cmake/FloorRules.cmake
      COMMENT "Checking the floor rules of ${floor}"
      VERBATIM)
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL qf_floor_rules)
