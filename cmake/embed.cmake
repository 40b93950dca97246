# Turns the files of web/ into one C++ source of byte arrays, run in CMake's script mode so that no
# host tool has to be built (cross builds just work).
#   cmake -DOUT=assets.cpp -DSITE_URL=https://... -DASSETS="name=path|name=path" -P embed.cmake
# Text assets carry the default site address "https://dralen.example/"; it is replaced by the
# address this build was configured with.
cmake_minimum_required(VERSION 3.25)

set(default_site "https://dralen.example/")
set(body "// Generated from web/ by cmake/embed.cmake. Do not edit.\n#include \"server/assets.h\"\n\nnamespace assets {\nnamespace {\n")
set(views "")

string(REPLACE "|" ";" ASSETS "${ASSETS}")
foreach(pair IN LISTS ASSETS)
  string(REPLACE "=" ";" parts "${pair}")
  list(GET parts 0 name)
  list(GET parts 1 path)
  if(path MATCHES "\\.(png)$")
    file(READ "${path}" hex HEX)
  else()
    file(READ "${path}" text)
    string(REPLACE "${default_site}" "${SITE_URL}" text "${text}")
    get_filename_component(out_dir "${OUT}" DIRECTORY)
    file(WRITE "${out_dir}/${name}.filled" "${text}")
    file(READ "${out_dir}/${name}.filled" hex HEX)
  endif()
  string(LENGTH "${hex}" hex_len)
  math(EXPR size "${hex_len} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(APPEND body "const unsigned char ${name}_bytes[] = {${bytes}0x00};\n")
  string(APPEND views "const std::string_view ${name}(reinterpret_cast<const char*>(${name}_bytes), ${size});\n")
endforeach()

string(APPEND body "}  // namespace\n\n${views}}  // namespace assets\n")
file(WRITE "${OUT}.new" "${body}")
file(COPY_FILE "${OUT}.new" "${OUT}" ONLY_IF_DIFFERENT)
