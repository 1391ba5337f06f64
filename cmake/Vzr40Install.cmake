# The installed program: the program folder <prefix>/lib/vzr40-config/ holds
# the programs and every file they read from their own folder; <prefix>/bin
# has links to the programs, which find their folder through the link. The
# desktop entry, the icons, the AppStream data, the manual pages and the
# package's documents go where a desktop looks for them.
set(VZR40_PROGRAMS vzr40-config vzr40ctl vzr40-sim)
set(VZR40_PROGRAM_DIR lib/vzr40-config)
set(VZR40_APP_ID org.vzr40.Config)
set(VZR40_ICON vzr40-config)
set(VZR40_DIST "${PROJECT_SOURCE_DIR}/dist")

install(TARGETS ${VZR40_PROGRAMS} RUNTIME DESTINATION ${VZR40_PROGRAM_DIR})
install(FILES ${VZR40_LANG_FILES} "${VZR40_MANUAL_PDF}" DESTINATION ${VZR40_PROGRAM_DIR})
foreach(program IN LISTS VZR40_PROGRAMS)
  install(CODE "
    set(link \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/${program}\")
    file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin\")
    message(STATUS \"Installing: \${link}\")
    file(CREATE_LINK \"../${VZR40_PROGRAM_DIR}/${program}\" \"\${link}\" SYMBOLIC)")
endforeach()

# Icons: the drawing, and pictures of it in the sizes a desktop asks for.
set(VZR40_ICON_SIZES 16 32 48 64 128 256)
set(icon_dir "${CMAKE_BINARY_DIR}/icons")
set(icon_pngs)
foreach(size IN LISTS VZR40_ICON_SIZES)
  list(APPEND icon_pngs "${icon_dir}/${size}x${size}/apps/${VZR40_ICON}.png")
endforeach()
add_custom_command(
  OUTPUT ${icon_pngs}
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0
          $<TARGET_FILE:vzr40-render-icons> "${VZR40_DIST}/icons/${VZR40_ICON}.svg" "${icon_dir}"
          ${VZR40_ICON} ${VZR40_ICON_SIZES}
  DEPENDS vzr40-render-icons "${VZR40_DIST}/icons/${VZR40_ICON}.svg"
  COMMENT "Drawing the icons"
  VERBATIM)
add_custom_target(vzr40-icons ALL DEPENDS ${icon_pngs})
install(DIRECTORY "${icon_dir}/" DESTINATION share/icons/hicolor)
install(FILES "${VZR40_DIST}/icons/${VZR40_ICON}.svg" DESTINATION share/icons/hicolor/scalable/apps)

install(FILES "${VZR40_DIST}/${VZR40_APP_ID}.desktop" DESTINATION share/applications)
install(FILES "${VZR40_DIST}/${VZR40_APP_ID}.metainfo.xml" DESTINATION share/metainfo)
# The device and access-card file types, named after the program; the
# shared-mime-info trigger rebuilds the desktop's database.
install(FILES "${VZR40_DIST}/${VZR40_APP_ID}.mime.xml" DESTINATION share/mime/packages
        RENAME ${VZR40_APP_ID}.xml)
install(FILES ${VZR40_MAN_GZ} DESTINATION share/man/man1)

# The package's own documents, as Debian keeps them.
set(changelog_gz "${CMAKE_BINARY_DIR}/changelog.gz")
add_custom_command(
  OUTPUT "${changelog_gz}"
  COMMAND sh -c "gzip -9n -c \"$1\" > \"$2\"" sh "${VZR40_DIST}/changelog" "${changelog_gz}"
  DEPENDS "${VZR40_DIST}/changelog"
  VERBATIM)
add_custom_target(vzr40-changelog ALL DEPENDS "${changelog_gz}")
install(FILES "${VZR40_DIST}/copyright" "${changelog_gz}" DESTINATION share/doc/vzr40-config)

set(CPACK_PACKAGE_NAME vzr40-config)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "configuration and service tool for the VZR40 door station")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "VZR40 configuration tool maintainers <maintainers@vzr40.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The summary above is the synopsis; this is the extended description.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "An installer's tool for the VZR40 door station of an apartment intercom,
reached over a USB-to-RS-485 converter on the intercom bus at 9615 baud.
It reads and writes the door station's parameters, tags, name list and call
table, keeps configurations in device files, backs up, restores and edits
access cards, checks which indoor monitors answer, and traces the bus.
.
The package holds the window program vzr40-config, the command-line tool
vzr40ctl, the door-station simulator vzr40-sim, the language files and the
user manual.")
include(CPack)
