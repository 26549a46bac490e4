# Install layout, the Debian package and the checks of both. The version comes from project().
include(GNUInstallDirs)

set(PANELSNAP_APP_ID io.github.panelsnap.PanelSnap)
# Moves with the version in project(); the metainfo and the man page carry it.
set(PANELSNAP_RELEASE_DATE 2026-12-16)
# No licence has been chosen for the project yet; the metainfo needs an SPDX expression.
set(PANELSNAP_LICENSE "LicenseRef-proprietary" CACHE STRING "SPDX licence written into the metainfo")
set(PANELSNAP_PACKAGE_MAINTAINER "PanelSnap maintainers <maintainers@panelsnap.invalid>"
  CACHE STRING "Maintainer field of the Debian package")

if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  set(udev_default ON)
else()
  set(udev_default OFF)
endif()
option(PANELSNAP_INSTALL_UDEV_RULE "Install the udev rule that opens the instruments to the seat's user"
  ${udev_default})
# Relative to the prefix, or absolute (/etc/udev/rules.d) for a udev that does not read the prefix's.
set(PANELSNAP_UDEV_RULES_DIR "lib/udev/rules.d" CACHE STRING "Where the udev rule goes, relative to the prefix")

set(install_src ${CMAKE_CURRENT_LIST_DIR})
set(install_gen ${CMAKE_BINARY_DIR}/generated/install)
configure_file(${install_src}/${PANELSNAP_APP_ID}.metainfo.xml.in
  ${install_gen}/${PANELSNAP_APP_ID}.metainfo.xml @ONLY)
configure_file(${install_src}/panelsnap.1.in ${install_gen}/panelsnap.1 @ONLY)

install(TARGETS panelsnap RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${install_src}/${PANELSNAP_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${install_gen}/${PANELSNAP_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${install_src}/icons/panelsnap.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${PANELSNAP_APP_ID}.svg)
install(FILES ${install_src}/icons/panelsnap-256.png
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps RENAME ${PANELSNAP_APP_ID}.png)
install(FILES ${install_gen}/panelsnap.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
if(PANELSNAP_INSTALL_UDEV_RULE)
  install(FILES ${install_src}/linux/70-panelsnap.rules DESTINATION ${PANELSNAP_UDEV_RULES_DIR})
endif()

set(CPACK_PACKAGE_NAME panelsnap)
set(CPACK_PACKAGE_VENDOR "PanelSnap")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "screen capture for NanoVNA and tinySA instruments")
set(CPACK_PACKAGE_DESCRIPTION
  "PanelSnap fetches the screen of a NanoVNA vector network analyser or a tinySA spectrum\n\
analyser over its USB serial port, pixel for pixel, lets you mark it up and saves it as a\n\
picture. A command line captures from scripts. A udev rule gives the logged-in user access\n\
to the instruments without joining the dialout group.")
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${PANELSNAP_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window needs a platform plugin, which Debian ships apart from the Qt libraries.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
include(CPack)

# Shell checks of what the install and the package hold; 77 marks a check whose tool is missing.
set(install_checks ${CMAKE_SOURCE_DIR}/tests/install)
if(PANELSNAP_INSTALL_UDEV_RULE)
  set(udev_check_dir ${PANELSNAP_UDEV_RULES_DIR})
else()
  set(udev_check_dir -)
endif()
foreach(part layout desktop appstream udev man)
  add_test(NAME install_${part} COMMAND bash ${install_checks}/check_install.sh
    ${part} ${CMAKE_BINARY_DIR} ${PANELSNAP_APP_ID} ${udev_check_dir})
  set_tests_properties(install_${part} PROPERTIES SKIP_RETURN_CODE 77 LABELS install TIMEOUT 120)
endforeach()
add_test(NAME package_deb COMMAND bash ${install_checks}/check_deb.sh
  ${CMAKE_BINARY_DIR} ${PROJECT_VERSION} ${PANELSNAP_APP_ID} ${udev_check_dir})
# Takes a few seconds; "ctest -LE deb" leaves it out.
set_tests_properties(package_deb PROPERTIES SKIP_RETURN_CODE 77 LABELS "install;deb" TIMEOUT 120)
