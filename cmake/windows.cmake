# The Windows build's dependencies and link: one self-contained executable that needs only the
# system's own DLLs.

# Boost and nlohmann/json are header-only: Debian's headers serve, through a folder that holds them
# alone, so that no other Linux header can stand in for a Windows one.
set(PLIM_HEADERS ${CMAKE_BINARY_DIR}/debian-headers)
file(MAKE_DIRECTORY ${PLIM_HEADERS})
foreach(dir boost nlohmann)
  if(NOT EXISTS ${PLIM_HEADERS}/${dir})
    file(CREATE_LINK /usr/include/${dir} ${PLIM_HEADERS}/${dir} SYMBOLIC)
  endif()
endforeach()
add_library(Boost::headers INTERFACE IMPORTED)
set_target_properties(Boost::headers PROPERTIES INTERFACE_SYSTEM_INCLUDE_DIRECTORIES ${PLIM_HEADERS}
                                                INTERFACE_INCLUDE_DIRECTORIES ${PLIM_HEADERS})
add_library(nlohmann_json::nlohmann_json ALIAS Boost::headers)

set(ZLIB_USE_STATIC_LIBS ON)
find_package(ZLIB REQUIRED)  # libz-mingw-w64-dev

# Windows 10 and later; Asio asks for the version it builds for.
add_compile_definitions(_WIN32_WINNT=0x0A00 WIN32_LEAN_AND_MEAN NOMINMAX UNICODE _UNICODE)
# libstdc++, libgcc, winpthread and zlib inside the executable.
add_link_options(-static $<$<CONFIG:Release>:-s>)
set(PLIM_SYSTEM_LIBS ws2_32 mswsock winhttp bcrypt)
