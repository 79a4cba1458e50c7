# The application icon is drawn at build time by scripts/make-icon.py (python3,
# standard library only); no binary icon is kept in the repository.
#
# quillan_generate_icon(<output-path> [BOOKS])
#   Adds a custom command that writes <output-path> and a custom target,
#   quillan_icon (quillan_books_icon with BOOKS: the readers' window's icon,
#   make-icon.py --books), that builds it; the target's name is also
#   returned in QUILLAN_ICON_TARGET. A resource script that names the icon should depend
#   on both:
#     add_dependencies(<program> ${QUILLAN_ICON_TARGET})
#     set_source_files_properties(<file>.rc PROPERTIES OBJECT_DEPENDS <output-path>)
#   and find it through an include directory (windres -I) on its folder.
find_program(QUILLAN_PYTHON3 python3 REQUIRED)

function(quillan_generate_icon output)
  set(script ${PROJECT_SOURCE_DIR}/scripts/make-icon.py)
  set(options)
  set(target quillan_icon)
  if("BOOKS" IN_LIST ARGN)
    set(options --books)
    set(target quillan_books_icon)
  endif()
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${QUILLAN_PYTHON3} ${script} ${options} ${output}
    DEPENDS ${script}
    COMMENT "Drawing the application icon ${options}"
    VERBATIM)
  add_custom_target(${target} DEPENDS ${output})
  set(QUILLAN_ICON_TARGET ${target} PARENT_SCOPE)
endfunction()
