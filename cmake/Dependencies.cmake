# The third-party libraries, as four targets for either platform:
#   quillan::uchardet  encoding detection: #include <uchardet.h>
#   quillan::pcre2     PCRE2's 8-bit library, with JIT: #include <pcre2.h>
#                      (PCRE2_CODE_UNIT_WIDTH=8 comes with the target)
#   quillan::zlib      deflate and CRC-32, for the EPUB books' zip: #include <zlib.h>
#   quillan::zip       libzip, over zlib, with which the tests read the books
#                      back (no program links it): #include <zip.h>
# All come from Debian. On Linux they are the packages libuchardet-dev,
# libpcre2-dev and libzip-dev, which scripts/setup.sh installs. For Windows they are built
# from Debian's source packages by scripts/build-windows-deps.sh, which
# scripts/setup.sh runs, into build/deps/mingw, a root that the toolchain
# file adds to the search.
# The static archives are taken where they exist, as they do on both
# platforms: the static quillan on Linux and the Windows programs carry the
# libraries inside them, and the tests run the same code. Debian ships
# libzip as a shared library only, so the native tests link it as one.

if(WIN32)
  set(_quillan_deps_hint "bash scripts/build-windows-deps.sh builds them into build/deps/mingw")
else()
  set(_quillan_deps_hint "bash scripts/setup.sh installs them (libuchardet-dev, libpcre2-dev, libzip-dev)")
endif()

find_path(QUILLAN_UCHARDET_INCLUDE_DIR uchardet.h PATH_SUFFIXES uchardet)
find_library(QUILLAN_UCHARDET_LIBRARY NAMES libuchardet.a uchardet)
find_path(QUILLAN_PCRE2_INCLUDE_DIR pcre2.h)
find_library(QUILLAN_PCRE2_LIBRARY NAMES libpcre2-8.a pcre2-8)
find_path(QUILLAN_ZIP_INCLUDE_DIR zip.h)
find_library(QUILLAN_ZIP_LIBRARY NAMES libzip.a zip)
find_path(QUILLAN_ZLIB_INCLUDE_DIR zlib.h)
# zlib is the system's own library on Linux, which every Debian system has:
# a copy inside the program is what Debian's packages may not carry.
if(WIN32)
  find_library(QUILLAN_ZLIB_LIBRARY NAMES libz.a z)
else()
  find_library(QUILLAN_ZLIB_LIBRARY NAMES z)
endif()
foreach(_quillan_dep UCHARDET_INCLUDE_DIR UCHARDET_LIBRARY PCRE2_INCLUDE_DIR PCRE2_LIBRARY
                     ZIP_INCLUDE_DIR ZIP_LIBRARY ZLIB_INCLUDE_DIR ZLIB_LIBRARY)
  if(NOT QUILLAN_${_quillan_dep})
    message(FATAL_ERROR "uchardet, PCRE2 or libzip was not found (no ${_quillan_dep}): ${_quillan_deps_hint}")
  endif()
endforeach()

add_library(quillan::uchardet UNKNOWN IMPORTED)
set_target_properties(quillan::uchardet PROPERTIES
  IMPORTED_LOCATION "${QUILLAN_UCHARDET_LIBRARY}"
  INTERFACE_INCLUDE_DIRECTORIES "${QUILLAN_UCHARDET_INCLUDE_DIR}"
  # uchardet is C++ behind a C interface: the C++ programs' link brings
  # libstdc++.
  IMPORTED_LINK_INTERFACE_LANGUAGES CXX)

add_library(quillan::pcre2 UNKNOWN IMPORTED)
set_target_properties(quillan::pcre2 PROPERTIES
  IMPORTED_LOCATION "${QUILLAN_PCRE2_LIBRARY}"
  INTERFACE_INCLUDE_DIRECTORIES "${QUILLAN_PCRE2_INCLUDE_DIR}"
  INTERFACE_COMPILE_DEFINITIONS PCRE2_CODE_UNIT_WIDTH=8)
# The Windows header declares the functions as imported from a DLL unless
# the static library is named.
if(WIN32 AND NOT QUILLAN_PCRE2_LIBRARY MATCHES "[.]dll[.]a$")
  set_property(TARGET quillan::pcre2 APPEND PROPERTY INTERFACE_COMPILE_DEFINITIONS PCRE2_STATIC)
endif()

add_library(quillan::zlib UNKNOWN IMPORTED)
set_target_properties(quillan::zlib PROPERTIES
  IMPORTED_LOCATION "${QUILLAN_ZLIB_LIBRARY}"
  INTERFACE_INCLUDE_DIRECTORIES "${QUILLAN_ZLIB_INCLUDE_DIR}")

add_library(quillan::zip UNKNOWN IMPORTED)
set_target_properties(quillan::zip PROPERTIES
  IMPORTED_LOCATION "${QUILLAN_ZIP_LIBRARY}"
  INTERFACE_INCLUDE_DIRECTORIES "${QUILLAN_ZIP_INCLUDE_DIR}")
# A static libzip brings zlib, and on Windows the system's random numbers
# (advapi32); its header declares DLL imports unless told it is static.
if(QUILLAN_ZIP_LIBRARY MATCHES "[.]a$" AND NOT QUILLAN_ZIP_LIBRARY MATCHES "[.]dll[.]a$")
  set_property(TARGET quillan::zip APPEND PROPERTY INTERFACE_LINK_LIBRARIES "${QUILLAN_ZLIB_LIBRARY}")
  if(WIN32)
    set_property(TARGET quillan::zip APPEND PROPERTY INTERFACE_LINK_LIBRARIES advapi32)
    set_property(TARGET quillan::zip APPEND PROPERTY INTERFACE_COMPILE_DEFINITIONS ZIP_STATIC)
  endif()
endif()
