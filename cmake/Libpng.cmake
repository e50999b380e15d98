# libpng and zlib for the test host: the system's natively; for win64 static libraries cross-built once
# from Debian's source packages into a cache folder. Only qfhost and the tests link them, never a plug-in.
include(${CMAKE_CURRENT_LIST_DIR}/CrossBuilt.cmake)
add_library(qf_png INTERFACE)
if(NOT QF_WIN32)
  find_package(PNG REQUIRED)
  target_link_libraries(qf_png INTERFACE PNG::PNG)
else()
  set(QF_PNG_CACHE "${CMAKE_BINARY_DIR}/libpng-cache" CACHE PATH "Where the cross-built libpng and zlib live")
  qf_cross_build_once(${QF_PNG_CACHE} lib/libpng.a ${CMAKE_CURRENT_LIST_DIR}/build-libpng-win64.sh "zlib and libpng")
  target_include_directories(qf_png INTERFACE "${QF_PNG_CACHE}/include")
  target_link_libraries(qf_png INTERFACE "${QF_PNG_CACHE}/lib/libpng.a" "${QF_PNG_CACHE}/lib/libz.a")
endif()
