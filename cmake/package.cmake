# What `cmake --install` puts beside the programs, and the Debian package CPack makes of it.

# The example configuration is what `brevutil init` writes, with a folder every sysop can
# read it for.
set(example_dir ${PROJECT_BINARY_DIR}/example)
set(example_config ${example_dir}/Brevora.CFG)
add_custom_command(OUTPUT ${example_config}
    COMMAND ${CMAKE_COMMAND} -DBREVUTIL=$<TARGET_FILE:brevutil> -DWORK=${example_dir}
            -P ${PROJECT_SOURCE_DIR}/cmake/example_config.cmake
    DEPENDS brevutil ${PROJECT_SOURCE_DIR}/cmake/example_config.cmake VERBATIM)
add_custom_target(example_config ALL DEPENDS ${example_config})

set(CPACK_PACKAGE_CONTACT "Brevora developers <brevora@lists.invalid>" CACHE STRING
    "Maintainer field of the Debian package")

install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${example_config} ${example_dir}/MSGAREAS.MRB ${example_dir}/base/ROUTE.BAT
              ${example_dir}/base/UNARC.BAT
              data/examples/brevora-mail.cron data/examples/brevora-mail.service
              data/examples/brevora-mail.timer
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
install(FILES data/debian/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
# Debian wants the changelog compressed and the same from build to build.
configure_file(data/debian/changelog.in ${PROJECT_BINARY_DIR}/debian/changelog @ONLY)
set(changelog ${PROJECT_BINARY_DIR}/debian/changelog.gz)
add_custom_command(OUTPUT ${changelog}
    COMMAND sh -c "gzip -9nc '${PROJECT_BINARY_DIR}/debian/changelog' > '${changelog}'"
    DEPENDS ${PROJECT_BINARY_DIR}/debian/changelog VERBATIM)
add_custom_target(debian_changelog ALL DEPENDS ${changelog})
install(FILES ${changelog} DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_PACKAGE_NAME brevora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "full-screen FidoNet message reader and header editor")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Brevora reads a FidoNet-style BBS message base in a terminal: areas,
messages and threads, searches and lists. It writes messages, replies,
carbon copies and bomb runs, edits every header field, looks nodes up in
a compiled nodelist, and tosses and exports FidoNet packets for a mailer
such as binkd. The batch tool brevutil runs the mail passes from cron and
sets up new message bases.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION mail)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps names the libraries the programs link (ncurses among them).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "binkd")
# The UNARC.BAT that brevutil init writes unpacks bundles with it.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "unzip")
include(CPack)
