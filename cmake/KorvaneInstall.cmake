# What `cmake --install` puts in a prefix: the application in a folder of its own, where it
# finds at run time everything it loads beside itself (its module, the modules loaded on
# first use, the editor's process), a command in the programs' folder, the plug-in library,
# the desktop entry and its icon. Nothing that only tests, benchmarks or tools use.

include_guard(GLOBAL)
include(GNUInstallDirs)

# korvane_install_application(): called once, after every area is added.
function(korvane_install_application)
  # Everything the application looks for beside its own executable (QCoreApplication's
  # folder, symbolic links resolved) lives in one folder.
  set(app_dir "${CMAKE_INSTALL_LIBDIR}/korvane")
  set(beside_app korvane_app korvane_app_module korvane_content_transfer korvane_archive_listing)
  if(TARGET korvane_docs_editor)
    list(APPEND beside_app korvane_docs_editor)
  endif()

  # The shipped tree links its own libraries statically: its binaries need no run path
  # (Qt's project set-up would give them "$ORIGIN:$ORIGIN/../lib", and CMake would pad the
  # built ones to make room for it), so they run from wherever the prefix is moved. A tree
  # of shared libraries (the sanitized test tree) installs those the application links
  # beside it, found through a run path relative to each binary.
  set(own_shared)
  foreach(target ${beside_app} cfapi_bridge)
    _korvane_linked_closure(${target} closure)
    foreach(link ${closure})
      if(NOT TARGET ${link})
        continue()
      endif()
      get_target_property(imported ${link} IMPORTED)
      get_target_property(type ${link} TYPE)
      if(NOT imported AND type STREQUAL "SHARED_LIBRARY" AND NOT link IN_LIST own_shared)
        list(APPEND own_shared ${link})
      endif()
    endforeach()
  endforeach()
  if(own_shared)
    set_target_properties(${beside_app} cfapi_bridge ${own_shared} PROPERTIES INSTALL_RPATH "$ORIGIN")
    install(TARGETS ${own_shared} LIBRARY DESTINATION "${app_dir}" COMPONENT korvane)
  else()
    set_target_properties(${beside_app} cfapi_bridge PROPERTIES INSTALL_RPATH "")
  endif()

  install(TARGETS ${beside_app}
    RUNTIME DESTINATION "${app_dir}" COMPONENT korvane
    LIBRARY DESTINATION "${app_dir}" COMPONENT korvane)
  # The files-on-demand plug-in, for the host that embeds it; nothing here loads it.
  install(TARGETS cfapi_bridge LIBRARY DESTINATION "${app_dir}" COMPONENT korvane)
  # The icon the file managers' menus and the navigation entry name, looked for in "data"
  # beside the executable (made from assets/logo/korvane.png:
  # convert korvane.png -define icon:auto-resize=64,48,32,16 app_icon.ico).
  install(FILES "${PROJECT_SOURCE_DIR}/cmake/install/app_icon.ico" DESTINATION "${app_dir}/data" COMPONENT korvane)

  # The command: a relative link, so the prefix can move; the application resolves it
  # and finds its folder.
  file(RELATIVE_PATH to_app "/${CMAKE_INSTALL_BINDIR}" "/${app_dir}/korvane_app")
  install(CODE "
    set(bin_dir \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    file(MAKE_DIRECTORY \"\${bin_dir}\")
    message(STATUS \"Installing: \${bin_dir}/korvane_app -> ${to_app}\")
    file(CREATE_LINK \"${to_app}\" \"\${bin_dir}/korvane_app\" SYMBOLIC)
    " COMPONENT korvane)

  # The desktop's application menu.
  install(FILES "${PROJECT_SOURCE_DIR}/cmake/install/korvane.desktop"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/applications" COMPONENT korvane)
  install(FILES "${PROJECT_SOURCE_DIR}/assets/logo/korvane.png"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps" COMPONENT korvane)
endfunction()
