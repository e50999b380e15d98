# libjpeg: the system's libjpeg-turbo natively; for win64 a static libjpeg-turbo cross-built once from
# Debian's source package into a cache folder inside the build tree.
add_library(qf_jpeg INTERFACE)
if(NOT QF_WIN32)
  find_package(JPEG REQUIRED)
  target_link_libraries(qf_jpeg INTERFACE JPEG::JPEG)
else()
  set(QF_JPEG_CACHE "${CMAKE_BINARY_DIR}/libjpeg-cache" CACHE PATH "Where the cross-built libjpeg-turbo lives")
  if(NOT EXISTS "${QF_JPEG_CACHE}/lib/libjpeg.a")
    message(STATUS "Cross-building libjpeg-turbo into ${QF_JPEG_CACHE}")
    # Same compilers as ours: the toolchain file this tree was configured with.
    if(CMAKE_TOOLCHAIN_FILE)
      set(jpeg_toolchain ${CMAKE_TOOLCHAIN_FILE})
    else()
      set(jpeg_toolchain ${CMAKE_SOURCE_DIR}/cmake/mingw-w64-x86_64.cmake)
    endif()
    execute_process(
      COMMAND bash ${CMAKE_SOURCE_DIR}/cmake/build-libjpeg-win64.sh ${QF_JPEG_CACHE} ${jpeg_toolchain}
      RESULT_VARIABLE jpeg_result)
    if(NOT jpeg_result EQUAL 0)
      message(FATAL_ERROR "libjpeg-turbo cross build failed (${jpeg_result})")
    endif()
  endif()
  target_include_directories(qf_jpeg INTERFACE "${QF_JPEG_CACHE}/include")
  target_link_libraries(qf_jpeg INTERFACE "${QF_JPEG_CACHE}/lib/libjpeg.a")
endif()
