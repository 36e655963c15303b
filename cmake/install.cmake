# What `cmake --install` lays out and what `cpack -G DEB` packs: both programs, the demo
# playlist (an installed kora opens it when started with nothing), the desktop entry, the
# icons, the manual pages and the README.
include(GNUInstallDirs)

set(KORA_VERSION 1.0)
# The audio types kora opens, as the desktop entry offers them to file managers: WAV, and
# what it decodes through libsndfile.
set(KORA_MIME_TYPES audio/x-wav audio/wav audio/vnd.wave audio/wave audio/flac audio/x-flac audio/ogg
    audio/x-vorbis+ogg audio/x-opus+ogg audio/mpeg audio/x-aiff audio/x-aifc audio/x-caf audio/x-w64)

install(TARGETS kora twine RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
set(kora_demo_dir ${CMAKE_BINARY_DIR}/demo)
install(FILES ${kora_demo_dir}/DEMO.LST ${kora_demo_dir}/ARPEGGIO.WAV ${kora_demo_dir}/BASSWALK.WAV
              ${kora_demo_dir}/BELLS.WAV
        DESTINATION ${CMAKE_INSTALL_DATADIR}/kora)

list(JOIN KORA_MIME_TYPES ";" kora_mime_list)
set(KORA_MIME_TYPES "${kora_mime_list};")
configure_file(${PROJECT_SOURCE_DIR}/dist/kora.desktop.in ${CMAKE_BINARY_DIR}/dist/kora.desktop @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/dist/kora.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(DIRECTORY ${CMAKE_BINARY_DIR}/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES ${PROJECT_SOURCE_DIR}/dist/kora.1 ${PROJECT_SOURCE_DIR}/dist/twine.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The Debian package: kora_VERSION_ARCH.deb, its dependencies computed from the binaries by
# dpkg-shlibdeps.
set(CPACK_PACKAGE_NAME kora)
set(CPACK_PACKAGE_VERSION ${KORA_VERSION})
set(CPACK_PACKAGE_VENDOR "KORA")
set(CPACK_PACKAGE_CONTACT "KORA developers <kora@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "WAV player with live effects through an emulated GF1 wavetable card")
set(CPACK_PACKAGE_DESCRIPTION
    "KORA plays WAV files through fourteen voices of an emulated GF1 wavetable card with live
digital effects (volume, karaoke, phase, six-band equaliser, flanger, echo), shows the
waveform and a full-screen control panel, keeps playlists and renders tracks with their
effects. Twine joins two WAV files.")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
include(CPack)
