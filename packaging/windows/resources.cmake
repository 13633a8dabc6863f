# The resources every Windows program carries, compiled by windres: an application manifest, the icon
# and the version information.
enable_language(RC)

# The icon, drawn from quorlin.svg at the sizes Windows asks for; the largest kept as PNG, as Windows
# does since Vista.
set(QUORLIN_ICON ${PROJECT_BINARY_DIR}/packaging/quorlin.ico)
find_program(QUORLIN_RSVG_CONVERT rsvg-convert REQUIRED)
find_program(QUORLIN_ICOTOOL icotool REQUIRED)
set(icon_commands "")
set(icon_images "")
foreach(size 16 24 32 48 256)
  set(image ${PROJECT_BINARY_DIR}/packaging/quorlin-${size}.png)
  list(APPEND icon_commands COMMAND ${QUORLIN_RSVG_CONVERT} -w ${size} -h ${size}
       ${PROJECT_SOURCE_DIR}/packaging/quorlin.svg -o ${image})
  if(size EQUAL 256)
    list(APPEND icon_images --raw=${image})
  else()
    list(APPEND icon_images ${image})
  endif()
endforeach()
add_custom_command(OUTPUT ${QUORLIN_ICON}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/packaging
  ${icon_commands}
  COMMAND ${QUORLIN_ICOTOOL} -c -o ${QUORLIN_ICON} ${icon_images}
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/quorlin.svg
  COMMENT "Drawing the program's icon"
  VERBATIM)
add_custom_target(quorlin_icon DEPENDS ${QUORLIN_ICON})

# Gives TARGET, a program named NAME.exe, the resources, with DESCRIPTION as the description that
# Explorer and the task manager show.
function(quorlin_windows_resources target name description)
  set(QUORLIN_RC_NAME ${name})
  set(QUORLIN_RC_DESCRIPTION ${description})
  set(version ${PROJECT_VERSION_MAJOR} ${PROJECT_VERSION_MINOR} ${PROJECT_VERSION_PATCH} ${PROJECT_VERSION_TWEAK} 0 0)
  list(SUBLIST version 0 4 version)
  list(JOIN version . QUORLIN_RC_VERSION_DOTS)
  list(JOIN version , QUORLIN_RC_VERSION_COMMAS)
  set(QUORLIN_RC_ICON ${QUORLIN_ICON})
  set(QUORLIN_RC_MANIFEST ${CMAKE_CURRENT_BINARY_DIR}/${name}.manifest)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/program.manifest.in ${QUORLIN_RC_MANIFEST} @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/program.rc.in ${CMAKE_CURRENT_BINARY_DIR}/${name}.rc @ONLY)
  target_sources(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${name}.rc)
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${name}.rc PROPERTIES
    OBJECT_DEPENDS "${QUORLIN_ICON};${QUORLIN_RC_MANIFEST}")
  add_dependencies(${target} quorlin_icon)
endfunction()
