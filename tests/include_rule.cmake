# Fails on an include that climbs out of a folder ("../app/routes.h" in store/): the compiler finds
# it beside the including file, or beside an include root, past the roots that let each folder see
# only the folders below it. Headers are named from the source root ("text/json.h") or, within a
# folder, by their own name. Run in CMake's script mode, from the source root:
#   cmake "-DFILES=a.cpp|b.h" -P include_rule.cmake
cmake_minimum_required(VERSION 3.25)

string(REPLACE "|" ";" FILES "${FILES}")
set(bad "")
foreach(source IN LISTS FILES)
  file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS includes)
    if(line MATCHES "[\"<]([^\">]*)[\">]" AND CMAKE_MATCH_1 MATCHES "^/|(^|/)\\.\\.(/|$)")
      string(APPEND bad "\n  ${source}: ${line}")
    endif()
  endforeach()
endforeach()
if(bad)
  message(FATAL_ERROR "An include may not leave its folder; name the header from the source root:${bad}")
endif()
