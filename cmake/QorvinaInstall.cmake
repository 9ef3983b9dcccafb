# The desktop install: the program, its two libraries and two modules, the launcher, the icon and the
# association with MIDI files, in the freedesktop places under CMAKE_INSTALL_PREFIX.
# `make install` (PREFIX=/usr/local) wraps `cmake --install`.
#
# The installed program finds libzentrax and libqorvina_mm next to each other in the
# library folder through a RUNPATH relative to itself ($ORIGIN), so the same files work in
# any prefix and under a DESTDIR. RUNPATH is not inherited by a library's own needs, so
# libzentrax carries one for libqorvina_mm as well.
file(RELATIVE_PATH _qorvina_bin_to_lib
  ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR})
set_target_properties(qorvina PROPERTIES INSTALL_RPATH "$ORIGIN/${_qorvina_bin_to_lib}")
set_target_properties(zentrax PROPERTIES INSTALL_RPATH "$ORIGIN")
# The modules loaded at run time live in the library folder too: the window module
# (libqorvina_gui.so, which needs libzentrax and libqorvina_mm beside it) and the
# synthesizer's (libqorvina_fluid.so, FluidSynth only).
set_target_properties(qorvina_gui PROPERTIES INSTALL_RPATH "$ORIGIN")

set(_qorvina_desktop ${PROJECT_SOURCE_DIR}/app/resources/desktop)
set(_qorvina_icons ${PROJECT_SOURCE_DIR}/app/resources/icons)
# The launcher: "Open with Qorvina" for audio/midi, which shared-mime-info already knows
# (*.mid, *.midi, *.kar), and for karaoke files, audio/x-karaoke, which it does not know: a
# small MIME package of ours names that type (a kind of audio/midi, files *.kar).
install(FILES ${_qorvina_desktop}/qorvina.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# ABC tunes and MusicXML scores (plain and compressed) have no type there either.
install(FILES ${_qorvina_desktop}/qorvina-karaoke.xml ${_qorvina_desktop}/qorvina-tunes.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
install(FILES ${_qorvina_icons}/qorvina.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# Refresh the desktop's caches for a real install (not for a staged one under DESTDIR,
# whose caches belong to the packager), when the tools are there.
install(CODE [[
  if("$ENV{DESTDIR}" STREQUAL "")
    find_program(_qv_udd update-desktop-database)
    find_program(_qv_gtk gtk-update-icon-cache)
    find_program(_qv_umd update-mime-database)
    if(_qv_udd)
      execute_process(COMMAND ${_qv_udd} -q "${CMAKE_INSTALL_PREFIX}/share/applications")
    endif()
    if(_qv_umd)
      execute_process(COMMAND ${_qv_umd} "${CMAKE_INSTALL_PREFIX}/share/mime")
    endif()
    if(_qv_gtk AND EXISTS "${CMAKE_INSTALL_PREFIX}/share/icons/hicolor/index.theme")
      execute_process(COMMAND ${_qv_gtk} -q -t "${CMAKE_INSTALL_PREFIX}/share/icons/hicolor")
    endif()
  endif()
]])
