# SPDX-License-Identifier: MIT
# Fails the build when a source of one layer includes a header of a layer it
# may not use. Every layer's headers are on the include path, so neither the
# compiler nor the linker would notice; the graph of which folders a folder
# may include is CMakeLists.txt's, the same that decides what it links.
# Every form of include counts: "folder/header", <folder/header> and paths
# that climb out of the source's folder ("../folder/header"). Also fails
# when a source reads a flag of lcm_config.hpp (LCM_HAVE_...,
# LCM_CHECK_CONTRACTS, LCM_FORCE_INLINE, LCM_STREAM_BLOCK) without
# including that header, which would let it see the flag differently from
# its includers.
#
# Run as a script:  cmake -DROOT=dir -DFOLDER=name "-DMAY_USE=name;name"
#                         "-DLAYERS=name;name" -DSTAMP=file
#                         "-DSOURCES=file;file" -P CheckLayers.cmake
# (SOURCES absolute, or relative to ROOT.)
cmake_policy(VERSION 3.20)
set(faults "")
foreach(source IN LISTS SOURCES)
  get_filename_component(source ${source} ABSOLUTE BASE_DIR ${ROOT})
  file(RELATIVE_PATH shown ${ROOT} ${source})
  get_filename_component(directory ${source} DIRECTORY)
  file(STRINGS ${source} flags REGEX "LCM_(HAVE_[A-Z0-9_]+|CHECK_CONTRACTS|FORCE_INLINE|STREAM_BLOCK)")
  file(STRINGS ${source} config REGEX "^[ \t]*#[ \t]*include[ \t]*\"lcm_config\\.hpp\"")
  if(flags AND NOT config)
    string(APPEND faults "\n  ${shown}: reads a configured flag without including \"lcm_config.hpp\"")
  endif()
  file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[^\"<]*[\"<]([^\">]*)[\">].*$" "\\1" header "${line}")
    string(REGEX REPLACE "^[^\"<]*([\"<][^\">]*[\">]).*$" "\\1" written "${line}")
    # Where the compiler would find it: beside the source first for the
    # quoted form, else from the top of the tree.
    get_filename_component(beside ${header} ABSOLUTE BASE_DIR ${directory})
    if(line MATCHES "\"" AND EXISTS ${beside})
      set(found ${beside})
    else()
      get_filename_component(found ${header} ABSOLUTE BASE_DIR ${ROOT})
    endif()
    file(RELATIVE_PATH within ${ROOT} ${found})
    if(within MATCHES "^\\.\\./")
      continue()  # outside the tree: a system or toolchain header
    endif()
    string(REGEX REPLACE "/.*$" "" folder "${within}")
    if(folder IN_LIST LAYERS AND NOT folder STREQUAL FOLDER AND NOT folder IN_LIST MAY_USE)
      string(APPEND faults "\n  ${shown}: includes ${written}, from ${folder}/, which ${FOLDER}/ may not use")
    endif()
  endforeach()
endforeach()
if(faults)
  if(MAY_USE)
    string(REPLACE ";" ", " uses "${MAY_USE}")
  else()
    set(uses "no other folder")
  endif()
  message(FATAL_ERROR "a layer's sources break its rules (${FOLDER}/ may use ${uses}):${faults}")
endif()
file(WRITE ${STAMP} "")
