# Joins the Core script that both pages carry: web/core.js, then the files that add members to it,
# in the order given. Run in CMake's script mode:
#   cmake -DSCRIPTS="core.js|core_archive.js" -DOUT=core.js -P join_core.cmake
cmake_minimum_required(VERSION 3.25)

string(REPLACE "|" ";" SCRIPTS "${SCRIPTS}")
set(js "")
foreach(script IN LISTS SCRIPTS)
  file(READ "${script}" text)
  string(APPEND js "${text}")
endforeach()

# Written only when changed, so that a build without changes embeds nothing again.
file(WRITE "${OUT}.new" "${js}")
file(COPY_FILE "${OUT}.new" "${OUT}" ONLY_IF_DIFFERENT)
