# Libraries the win64 build cross-builds once from Debian's source packages into a cache folder.
include_guard(GLOBAL)

# Runs SCRIPT CACHE TOOLCHAIN unless CACHE/MARKER exists: the script builds WHAT with the toolchain file
# this tree was configured with.
function(qf_cross_build_once cache marker script what)
  if(EXISTS "${cache}/${marker}")
    return()
  endif()
  message(STATUS "Cross-building ${what} into ${cache}")
  if(CMAKE_TOOLCHAIN_FILE)
    set(toolchain ${CMAKE_TOOLCHAIN_FILE})
  else()
    set(toolchain ${CMAKE_SOURCE_DIR}/cmake/mingw-w64-x86_64.cmake)
  endif()
  execute_process(COMMAND bash ${script} ${cache} ${toolchain} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${what} cross build failed (${result})")
  endif()
endfunction()
