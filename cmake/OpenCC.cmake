# OpenCC, the simplified and traditional Chinese converter, and the
# dictionaries of its standard configurations. Looked for, not required:
#   QUILLAN_OPENCC_FOUND     TRUE when the library and its headers are found
#   quillan::opencc          the library, then: #include <opencc/Converter.hpp>
#                            and the other headers of opencc/; a static
#                            archive brings marisa, and on Windows the
#                            define Opencc_BUILT_AS_STATIC, without which
#                            its headers declare DLL imports
#   QUILLAN_OPENCC_CONFIGS   the configurations the programs offer
#   QUILLAN_OPENCC_DATA_DIR  Debian's folder of their files, /usr/share/opencc
#   QUILLAN_OPENCC_DATA_FILES  the files those configurations need there:
#                            their .json files and the compiled .ocd2
#                            dictionaries the .json files name
# For Windows the library is built from Debian's source packages by
# scripts/build-windows-deps.sh into build/deps/mingw, with marisa; on Linux
# it is Debian's libopencc-dev. The data files are Debian's libopencc-data
# on the build machine (scripts/setup.sh installs it): the Windows programs
# find them in share/opencc of the build tree, beside the programs'
# folders, and of the zip.

find_path(QUILLAN_OPENCC_INCLUDE_DIR opencc/Converter.hpp)
find_library(QUILLAN_OPENCC_LIBRARY NAMES libopencc.a opencc)
set(QUILLAN_OPENCC_FOUND FALSE)
if(QUILLAN_OPENCC_INCLUDE_DIR AND QUILLAN_OPENCC_LIBRARY)
  if(QUILLAN_OPENCC_LIBRARY MATCHES "[.]a$" AND NOT QUILLAN_OPENCC_LIBRARY MATCHES "[.]dll[.]a$")
    set(_quillan_opencc_static TRUE)
    # A static OpenCC leaves its tries to marisa's archive, linked after it.
    find_library(QUILLAN_MARISA_LIBRARY NAMES libmarisa.a marisa)
  else()
    set(_quillan_opencc_static FALSE)
  endif()
  if(NOT _quillan_opencc_static OR QUILLAN_MARISA_LIBRARY)
    set(QUILLAN_OPENCC_FOUND TRUE)
  endif()
endif()

if(QUILLAN_OPENCC_FOUND)
  add_library(quillan::opencc UNKNOWN IMPORTED)
  set_target_properties(quillan::opencc PROPERTIES
    IMPORTED_LOCATION "${QUILLAN_OPENCC_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${QUILLAN_OPENCC_INCLUDE_DIR}"
    IMPORTED_LINK_INTERFACE_LANGUAGES CXX)
  if(_quillan_opencc_static)
    set_property(TARGET quillan::opencc APPEND PROPERTY INTERFACE_LINK_LIBRARIES "${QUILLAN_MARISA_LIBRARY}")
    set_property(TARGET quillan::opencc APPEND PROPERTY INTERFACE_COMPILE_DEFINITIONS Opencc_BUILT_AS_STATIC)
  endif()
  message(STATUS "OpenCC: ${QUILLAN_OPENCC_LIBRARY}")
else()
  if(WIN32)
    message(STATUS "OpenCC not found: bash scripts/build-windows-deps.sh builds it into build/deps/mingw")
  else()
    message(STATUS "OpenCC not found: Debian's libopencc-dev has it")
  endif()
endif()

set(QUILLAN_OPENCC_CONFIGS s2t t2s s2tw tw2s s2twp tw2sp s2hk hk2s t2tw t2hk)
# The build machine's files, whichever system the build is for.
find_path(QUILLAN_OPENCC_DATA_DIR s2t.json PATHS /usr/share/opencc NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
set(QUILLAN_OPENCC_DATA_FILES)
if(QUILLAN_OPENCC_DATA_DIR)
  foreach(_quillan_config IN LISTS QUILLAN_OPENCC_CONFIGS)
    set(_quillan_config_file ${QUILLAN_OPENCC_DATA_DIR}/${_quillan_config}.json)
    if(NOT EXISTS ${_quillan_config_file})
      message(FATAL_ERROR "OpenCC's ${_quillan_config_file} is missing: bash scripts/setup.sh installs libopencc-data")
    endif()
    list(APPEND QUILLAN_OPENCC_DATA_FILES ${_quillan_config}.json)
    # The dictionaries a configuration names, each as "file": "NAME.ocd2".
    file(STRINGS ${_quillan_config_file} _quillan_lines REGEX "\"file\"")
    foreach(_quillan_line IN LISTS _quillan_lines)
      if(_quillan_line MATCHES "\"file\" *: *\"([^\"/\\\\]+)\"")
        list(APPEND QUILLAN_OPENCC_DATA_FILES ${CMAKE_MATCH_1})
      endif()
    endforeach()
    # Reread when the package changes.
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_quillan_config_file})
  endforeach()
  list(REMOVE_DUPLICATES QUILLAN_OPENCC_DATA_FILES)
  list(SORT QUILLAN_OPENCC_DATA_FILES)
  foreach(_quillan_file IN LISTS QUILLAN_OPENCC_DATA_FILES)
    if(NOT EXISTS ${QUILLAN_OPENCC_DATA_DIR}/${_quillan_file})
      message(FATAL_ERROR "OpenCC's ${QUILLAN_OPENCC_DATA_DIR}/${_quillan_file} is missing: bash scripts/setup.sh installs libopencc-data")
    endif()
  endforeach()
endif()
