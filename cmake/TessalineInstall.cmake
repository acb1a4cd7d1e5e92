# Where an installed Tessaline puts its files. The programs and every library they
# load share one private folder, because the drivers are found beside the program
# file; the commands on the PATH are links into it, which /proc/self/exe resolves.
include(GNUInstallDirs)

set(TESSALINE_PRIVATE_DIR lib/tessaline)
set(TESSALINE_DATA_DIR ${CMAKE_INSTALL_DATADIR}/tessaline)
set(TESSALINE_LINK_DIR ${CMAKE_BINARY_DIR}/install-links)

# A folder of shared data, reached from the private folder by a link of its name.
function(tessaline_install_data source name)
  install(DIRECTORY ${source}/ DESTINATION ${TESSALINE_DATA_DIR}/${name})
  tessaline_install_link(${name} ../../${TESSALINE_DATA_DIR}/${name} ${TESSALINE_PRIVATE_DIR})
endfunction()

# A relative symbolic link made in the build tree and installed as it is.
function(tessaline_install_link name target destination)
  file(MAKE_DIRECTORY ${TESSALINE_LINK_DIR}/${destination})
  file(CREATE_LINK ${target} ${TESSALINE_LINK_DIR}/${destination}/${name} SYMBOLIC)
  install(FILES ${TESSALINE_LINK_DIR}/${destination}/${name} DESTINATION ${destination})
endfunction()

# A program or library of the private folder, not on the PATH.
function(tessaline_install_private target)
  install(TARGETS ${target}
    RUNTIME DESTINATION ${TESSALINE_PRIVATE_DIR}
    LIBRARY DESTINATION ${TESSALINE_PRIVATE_DIR})
endfunction()

# A program of the private folder, with a link of the same name on the PATH.
function(tessaline_install_command target)
  tessaline_install_private(${target})
  tessaline_install_link(${target} ../${TESSALINE_PRIVATE_DIR}/${target} ${CMAKE_INSTALL_BINDIR})
endfunction()

# An adapter driver the programs load by file name. The installed set is the set of
# targets passed here; the package test checks each of them.
function(tessaline_install_driver target)
  tessaline_install_private(${target})
  set_property(GLOBAL APPEND PROPERTY TESSALINE_DRIVERS ${target})
endfunction()

# A manual page, compressed as the packaging tools expect.
function(tessaline_install_man_page page)
  get_filename_component(page ${page} ABSOLUTE)
  get_filename_component(name ${page} NAME)
  set(compressed ${CMAKE_BINARY_DIR}/man/${name}.gz)
  add_custom_command(OUTPUT ${compressed}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND gzip -9 -n -c ${page} > ${compressed}
    DEPENDS ${page}
    COMMENT "Compressing the manual page ${name}")
  add_custom_target(man_${name} ALL DEPENDS ${compressed})
  install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()
