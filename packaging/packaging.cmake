# The desktop files that cmake --install puts beside the program (host/cli/install.cmake), and the
# Debian package that CPack makes of the same install: `cpack` in the build folder writes
# studio_<version>_<arch>.deb.
include(GNUInstallDirs)
set(STUDIO_PACKAGING_DIR ${CMAKE_CURRENT_LIST_DIR})
# udev reads its rules from /usr/lib/udev/rules.d (and /etc/udev/rules.d), whatever the prefix.
set(STUDIO_UDEV_RULES_DIR lib/udev/rules.d CACHE STRING
    "Folder of the udev rule for the Lyra receiver, relative to the install prefix unless absolute")

install(FILES ${STUDIO_PACKAGING_DIR}/studio.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${STUDIO_PACKAGING_DIR}/studio-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME studio.xml)
install(FILES ${STUDIO_PACKAGING_DIR}/studio.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${STUDIO_PACKAGING_DIR}/70-studio-lyra-receiver.rules DESTINATION ${STUDIO_UDEV_RULES_DIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME studio)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "studio developers <studio@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Player-piano player for the Marantz Pianocorder")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "Plays Pianocorder, Yamaha ESEQ and Standard MIDI songs on a Pianocorder piano, through its\n"
       "interface device or as the tape signal on the sound card, with MIDI output, the Superscan\n"
       "display, a piano roll, X-10 power switching and the Lyra remote.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries' packages from what the program and the components link; the kernel and the
# platform layer are the package's own (lib/studio).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${STUDIO_BIN_DIR})
# The built-in synthesizer needs a General MIDI sound font; Qt needs a platform plugin to open
# windows. FluidSynth and SDL2 are loaded when first needed rather than linked, so the package
# names them itself.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "timgm6mb-soundfont | fluid-soundfont-gm, libfluidsynth3, libsdl2-2.0-0")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-qpa-plugins")
include(CPack)
