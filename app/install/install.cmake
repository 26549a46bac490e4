# SPDX-License-Identifier: GPL-3.0-or-later
# Install layout, the Debian package and the checks of both. The version comes from project().
include(GNUInstallDirs)

set(PANELSNAP_APP_ID io.github.panelsnap.PanelSnap)
# Moves with the version in project(); the metainfo, the man page and the Debian changelog carry it.
set(PANELSNAP_RELEASE_DATE 2026-12-16)
set(PANELSNAP_LICENSE "GPL-3.0-or-later")
set(PANELSNAP_PACKAGE_MAINTAINER "PanelSnap developers <panelsnap@users.noreply.github.com>"
  CACHE STRING "Maintainer of the Debian package, as \"Name <address>\"")
set(PANELSNAP_HOMEPAGE "https://github.com/panelsnap/panelsnap"
  CACHE STRING "Home page named by the package and the metainfo")

if(NOT PANELSNAP_RELEASE_DATE MATCHES "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
  message(FATAL_ERROR "PANELSNAP_RELEASE_DATE must be YYYY-MM-DD, not ${PANELSNAP_RELEASE_DATE}")
endif()
# The Debian changelog wants the date as RFC 5322 with its day of the week (Sakamoto's method).
set(year ${CMAKE_MATCH_1})
math(EXPR month "${CMAKE_MATCH_2}")
math(EXPR day "${CMAKE_MATCH_3}")
math(EXPR month_index "${month} - 1")
set(month_offsets 0 3 2 5 0 3 5 1 4 6 2 4)
list(GET month_offsets ${month_index} month_offset)
set(y ${year})
if(month LESS 3)
  math(EXPR y "${y} - 1")
endif()
math(EXPR weekday "(${y} + ${y} / 4 - ${y} / 100 + ${y} / 400 + ${month_offset} + ${day}) % 7")
set(weekday_names Sun Mon Tue Wed Thu Fri Sat)
set(month_names Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(GET weekday_names ${weekday} weekday_name)
list(GET month_names ${month_index} month_name)
set(panelsnap_changelog_date "${weekday_name}, ${day} ${month_name} ${year} 12:00:00 +0000")

if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  set(udev_default ON)
else()
  set(udev_default OFF)
endif()
option(PANELSNAP_INSTALL_UDEV_RULE "Install the udev rule that opens the instruments to the seat's user"
  ${udev_default})
# Relative to the prefix, or absolute (/etc/udev/rules.d) for a udev that does not read the prefix's.
set(PANELSNAP_UDEV_RULES_DIR "lib/udev/rules.d" CACHE STRING "Where the udev rule goes, relative to the prefix")

# The Debian revision of the package; the changelog names it too.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)

set(install_src ${CMAKE_CURRENT_LIST_DIR})
set(install_gen ${CMAKE_BINARY_DIR}/generated/install)
configure_file(${install_src}/${PANELSNAP_APP_ID}.metainfo.xml.in
  ${install_gen}/${PANELSNAP_APP_ID}.metainfo.xml @ONLY)
configure_file(${install_src}/panelsnap.1.in ${install_gen}/panelsnap.1 @ONLY)
configure_file(${install_src}/debian/copyright.in ${install_gen}/copyright @ONLY)
configure_file(${install_src}/debian/changelog.in ${install_gen}/changelog.Debian @ONLY)

# Man pages and changelogs are kept compressed, as Debian policy asks; -n leaves the time stamp
# out so that the same sources give the same package.
find_program(PANELSNAP_GZIP gzip)
set(man_page ${install_gen}/panelsnap.1)
set(changelog ${install_gen}/changelog.Debian)
if(PANELSNAP_GZIP)
  foreach(doc man_page changelog)
    execute_process(COMMAND ${PANELSNAP_GZIP} -9n INPUT_FILE ${${doc}} OUTPUT_FILE ${${doc}}.gz
      RESULT_VARIABLE gzip_result)
    if(NOT gzip_result EQUAL 0)
      message(FATAL_ERROR "gzip failed on ${${doc}}")
    endif()
    set(${doc} ${${doc}}.gz)
  endforeach()
endif()
set(doc_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/panelsnap)

# Read-only relocations resolved at start, as Debian builds its packages.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  target_link_options(panelsnap PRIVATE -Wl,-z,relro -Wl,-z,now)
endif()
install(TARGETS panelsnap RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${install_src}/${PANELSNAP_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${install_gen}/${PANELSNAP_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${install_src}/icons/panelsnap.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${PANELSNAP_APP_ID}.svg)
install(FILES ${install_src}/icons/panelsnap-256.png
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps RENAME ${PANELSNAP_APP_ID}.png)
install(FILES ${man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${install_gen}/copyright ${changelog} DESTINATION ${doc_dir})
install(FILES ${install_src}/debian/lintian-overrides
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME panelsnap)
if(PANELSNAP_INSTALL_UDEV_RULE)
  install(FILES ${install_src}/linux/70-panelsnap.rules DESTINATION ${PANELSNAP_UDEV_RULES_DIR})
endif()

install(FILES ${install_src}/completion/panelsnap.bash
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME panelsnap)
# Debian's zsh reads /usr/share/zsh/vendor-completions and /usr/local/share/zsh/site-functions;
# other systems read site-functions under their prefix. Empty: chosen by the prefix at install
# time, so that cpack (which installs to /usr) and "cmake --install --prefix /usr/local" both fit.
set(PANELSNAP_ZSH_COMPLETION_DIR "" CACHE STRING
  "Where the zsh completion goes, relative to the prefix (empty: by the prefix)")
if(PANELSNAP_ZSH_COMPLETION_DIR)
  install(FILES ${install_src}/completion/_panelsnap DESTINATION ${PANELSNAP_ZSH_COMPLETION_DIR})
else()
  install(CODE "
    if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
      set(zsh_dir vendor-completions)
    else()
      set(zsh_dir site-functions)
    endif()
    file(INSTALL \"${install_src}/completion/_panelsnap\"
      DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/zsh/\${zsh_dir}\")")
endif()

set(CPACK_PACKAGE_NAME panelsnap)
set(CPACK_PACKAGE_VENDOR "PanelSnap")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "screen capture for NanoVNA and tinySA instruments")
# Debian wraps the long description below 80 columns.
set(CPACK_PACKAGE_DESCRIPTION
  "PanelSnap fetches the screen of a NanoVNA vector network analyser or a tinySA\n\
spectrum analyser over its USB serial port, pixel for pixel, mirrors it live,\n\
lets you mark it up and saves it as a picture. It records the live screen\n\
as GIF or WebP, serves it to browsers on the network behind a key, and\n\
fetches the screenshots the instrument saved on its SD card. A command line\n\
does the same from scripts. A udev rule gives the logged-in user access to\n\
the instruments without joining the dialout group.")
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${PANELSNAP_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${PANELSNAP_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
# dpkg and lintian expect root-owned files with 0644 and 0755, whatever the builder's umask.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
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
# The package is built once (a few seconds) for the checks that read it; "ctest -LE deb" leaves
# them out.
set(deb_dir ${CMAKE_BINARY_DIR}/package-check)
add_test(NAME package_build COMMAND bash ${install_checks}/build_deb.sh ${CMAKE_BINARY_DIR} ${deb_dir})
set_tests_properties(package_build PROPERTIES FIXTURES_SETUP deb SKIP_RETURN_CODE 77
  LABELS "install;deb" TIMEOUT 300)
add_test(NAME package_deb COMMAND bash ${install_checks}/check_deb.sh
  ${deb_dir} ${PROJECT_VERSION} ${PANELSNAP_APP_ID} ${udev_check_dir})
add_test(NAME package_lintian COMMAND bash ${install_checks}/check_lintian.sh ${deb_dir})
# lintian needs a few seconds of processor time, longer on a busy machine.
set_tests_properties(package_deb package_lintian PROPERTIES FIXTURES_REQUIRED deb SKIP_RETURN_CODE 77
  LABELS "install;deb" TIMEOUT 300)
add_test(NAME install_completion COMMAND bash ${install_checks}/check_completion.sh
  ${install_src}/completion/panelsnap.bash $<TARGET_FILE:panelsnap>)
set_tests_properties(install_completion PROPERTIES LABELS install TIMEOUT 120)
