# libjpeg: the system's libjpeg-turbo natively; for win64 a static libjpeg-turbo cross-built once from
# Debian's source package into a cache folder inside the build tree.
include(${CMAKE_CURRENT_LIST_DIR}/CrossBuilt.cmake)
add_library(qf_jpeg INTERFACE)
if(NOT QF_WIN32)
  find_package(JPEG REQUIRED)
  target_link_libraries(qf_jpeg INTERFACE JPEG::JPEG)
else()
  set(QF_JPEG_CACHE "${CMAKE_BINARY_DIR}/libjpeg-cache" CACHE PATH "Where the cross-built libjpeg-turbo lives")
  qf_cross_build_once(${QF_JPEG_CACHE} lib/libjpeg.a ${CMAKE_CURRENT_LIST_DIR}/build-libjpeg-win64.sh libjpeg-turbo)
  target_include_directories(qf_jpeg INTERFACE "${QF_JPEG_CACHE}/include")
  target_link_libraries(qf_jpeg INTERFACE "${QF_JPEG_CACHE}/lib/libjpeg.a")
endif()
