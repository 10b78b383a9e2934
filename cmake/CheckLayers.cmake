# SPDX-License-Identifier: MIT
# Fails the build when a source of one layer includes a header of a layer
# above it: arith <- dialogue <- cli, each looking only down. Linking alone
# would not catch it, since every layer's headers are on the include path.
#
# Run as a script:  cmake -DFOLDER=dir "-DABOVE=dir;dir" -DSTAMP=file
#                         "-DSOURCES=file;file" -P CheckLayers.cmake
set(faults "")
foreach(source IN LISTS SOURCES)
  file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[^\"]*\"([^\"]*)\".*$" "\\1" header "${line}")
    foreach(upper IN LISTS ABOVE)
      if(header MATCHES "^${upper}/")
        string(APPEND faults "\n  ${source}: includes \"${header}\", from ${upper}/, a layer above ${FOLDER}/")
      endif()
    endforeach()
  endforeach()
endforeach()
if(faults)
  message(FATAL_ERROR "a layer looks up:${faults}")
endif()
file(WRITE ${STAMP} "")
