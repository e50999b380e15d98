# Fails when a file of a floor includes by a relative path ("../"), which would reach past its include root.
# Run as a script: -DFILES=<list> -DSTAMP=<file written when every file passes>.
set(found)
foreach(file IN LISTS FILES)
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]*\\.\\./")
  foreach(line IN LISTS lines)
    list(APPEND found "${file}: ${line}")
  endforeach()
endforeach()
if(found)
  list(JOIN found "\n" text)
  message(FATAL_ERROR "an include by a relative path reaches past the floor's include root:\n${text}")
endif()
file(WRITE ${STAMP} "")
