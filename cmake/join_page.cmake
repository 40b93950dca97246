# Joins the register page: its template, its own style sheet and its scripts (in the order given)
# become the one page document the program carries. Run in CMake's script mode:
#   cmake -DTEMPLATE=page.html -DCSS=page.css -DSCRIPTS="a.js|b.js" -DROOT=source-root -DNODE=node
#         -DOUT=page.html -DOUT_JS=page.js -P join_page.cmake
# The build fails when a script would break the page: a syntax error (node --check, when NODE is
# given), a text that ends the script element early, or a placeholder of the page filling that
# would be replaced by accident (__TITLE__ alone is meant: it gives the messages the program's
# title). The scripts go at the start of a script element of their own, "//@page-js@".
cmake_minimum_required(VERSION 3.25)

function(fail file why)
  message(FATAL_ERROR "${file}: ${why}")
endfunction()

file(READ "${TEMPLATE}" page)
file(READ "${CSS}" css)
string(TOLOWER "${css}" lower)
if(lower MATCHES "</style")
  fail("${CSS}" "holds </style, which would end the style element")
endif()

string(REPLACE "|" ";" SCRIPTS "${SCRIPTS}")
# The joined script is strict as a whole: its own script element begins with the directive.
set(js "\"use strict\";\n")
foreach(script IN LISTS SCRIPTS)
  file(READ "${script}" text)
  string(TOLOWER "${text}" lower)
  if(lower MATCHES "</script")
    fail("${script}" "holds </script, which would end the script element")
  endif()
  string(REGEX MATCHALL "__[A-Z0-9]+__" names "${text}")
  list(REMOVE_ITEM names "__TITLE__")
  if(names)
    list(GET names 0 name)
    fail("${script}" "holds ${name}, which the page filling would replace")
  endif()
  if(NODE)
    # Checked as the strict code it becomes; the directive shares the first line, so lines match.
    get_filename_component(name "${script}" NAME)
    set(strict "${OUT_JS}.check/${name}")
    file(WRITE "${strict}" "\"use strict\";${text}")
    execute_process(COMMAND "${NODE}" --check "${strict}" RESULT_VARIABLE bad ERROR_VARIABLE why)
    if(bad)
      fail("${script}" "is not valid JavaScript:\n${why}")
    endif()
  endif()
  # Each file's start is marked with its path, by which the lint names a line of the joined script.
  file(RELATIVE_PATH name "${ROOT}" "${script}")
  string(APPEND js "//@file ${name}\n${text}")
endforeach()

string(FIND "${page}" "/*@page-css@*/" at)
if(at LESS 0)
  fail("${TEMPLATE}" "has no /*@page-css@*/")
endif()
# Only at the start of its element is the joined script's "use strict" a directive.
string(FIND "${page}" "<script>\n//@page-js@" at)
if(at LESS 0)
  fail("${TEMPLATE}" "has no //@page-js@ on the first line of a script element")
endif()
string(REPLACE "/*@page-css@*/" "${css}" page "${page}")
string(REPLACE "//@page-js@" "${js}" page "${page}")

# Written only when changed, so that a build without changes embeds nothing again.
file(WRITE "${OUT}.new" "${page}")
file(COPY_FILE "${OUT}.new" "${OUT}" ONLY_IF_DIFFERENT)
file(WRITE "${OUT_JS}.new" "${js}")
file(COPY_FILE "${OUT_JS}.new" "${OUT_JS}" ONLY_IF_DIFFERENT)
