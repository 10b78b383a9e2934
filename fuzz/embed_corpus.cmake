# SPDX-License-Identifier: MIT
# Writes OUTPUT, a C++ source that holds every file of the directories DIRS
# (a ;-list) as one input of the corpus: its name and its bytes, each byte a
# hex escape (always followed by another escape or the literal's end, so
# never read as longer), so that the corpus replays wherever the program
# runs, an emulator's file system or none.
#
#   cmake -DOUTPUT=corpus.cpp -DDIRS="a;b" -P embed_corpus.cmake
set(inputs "")
set(count 0)
foreach(dir IN LISTS DIRS)
  file(GLOB files LIST_DIRECTORIES false "${dir}/*")
  list(SORT files)
  foreach(path IN LISTS files)
    get_filename_component(name "${path}" NAME)
    get_filename_component(parent "${dir}" NAME)
    file(READ "${path}" hex HEX)
    string(LENGTH "${hex}" digits)
    # Lines of 16 bytes: adjacent literals join.
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" escaped "${hex}")
    string(REPEAT "\\\\x.." 16 line)
    string(REGEX REPLACE "(${line})" "\\1\"\n     \"" escaped "${escaped}")
    set(literal "\n     \"${escaped}\"")
    math(EXPR size "${digits} / 2")
    if(size EQUAL 0)
      set(literal " \"\"")
    endif()
    string(APPEND inputs "    {\"${parent}/${name}\", {${literal}, ${size}}},\n")
    math(EXPR count "${count} + 1")
  endforeach()
endforeach()
if(count EQUAL 0)
  message(FATAL_ERROR "no corpus inputs in ${DIRS}")
endif()
file(WRITE "${OUTPUT}.new" "// Written by fuzz/embed_corpus.cmake from the corpus; do not edit.
#include <array>
#include <string_view>

#include \"replay.hpp\"

namespace lcm::fuzzing {

const std::span<const CorpusInput> CORPUS = [] {
  static constexpr std::array<CorpusInput, ${count}> inputs = {{
${inputs}  }};
  return std::span<const CorpusInput>(inputs);
}();

}  // namespace lcm::fuzzing
")
# Rewritten only when it changes, so that an unchanged corpus is not rebuilt.
configure_file("${OUTPUT}.new" "${OUTPUT}" COPYONLY)
file(REMOVE "${OUTPUT}.new")
