# The application icon is drawn at build time by scripts/make-icon.py (python3,
# standard library only); no binary icon is kept in the repository.
#
# quillan_generate_icon(<output-path>)
#   Adds a custom command that writes <output-path> and a custom target,
#   quillan_icon, that builds it; the target's name is also returned in
#   QUILLAN_ICON_TARGET. A resource script that names the icon should depend
#   on both:
#     add_dependencies(<program> ${QUILLAN_ICON_TARGET})
#     set_source_files_properties(<file>.rc PROPERTIES OBJECT_DEPENDS <output-path>)
#   and find it through an include directory (windres -I) on its folder.
find_program(QUILLAN_PYTHON3 python3 REQUIRED)

function(quillan_generate_icon output)
  set(script ${PROJECT_SOURCE_DIR}/scripts/make-icon.py)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${QUILLAN_PYTHON3} ${script} ${output}
    DEPENDS ${script}
    COMMENT "Drawing the application icon"
    VERBATIM)
  add_custom_target(quillan_icon DEPENDS ${output})
  set(QUILLAN_ICON_TARGET quillan_icon PARENT_SCOPE)
endfunction()
