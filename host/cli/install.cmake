# cmake --install: the program in bin/, the host kernel, the platform layer and the components in
# lib/studio/ (the launcher finds them there from its own folder), the manual page and the bash
# completion under share/.
include(GNUInstallDirs)
# Always lib/studio, whatever the platform's library folder: the launcher looks there.
set(STUDIO_INSTALL_LIB_DIR lib/studio)
if(TARGET studio)
  install(TARGETS studio RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
foreach(library zentil zentil_gui platform platform_core platform_qt platform_alsa)
  if(TARGET ${library})
    install(TARGETS ${library} LIBRARY DESTINATION ${STUDIO_INSTALL_LIB_DIR})
  endif()
endforeach()
foreach(component klavex_zoc quastel_zoc)
  if(TARGET ${component})
    install(TARGETS ${component} LIBRARY DESTINATION ${STUDIO_INSTALL_LIB_DIR}/zocs)
  endif()
endforeach()
install(DIRECTORY ${STUDIO_ZOC_DIR}/xml DESTINATION ${STUDIO_INSTALL_LIB_DIR}/zocs OPTIONAL)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/studio.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/studio.bash-completion DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        RENAME studio)
