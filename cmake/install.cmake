# `cmake --install` lays the program out as a desktop application under the
# prefix: the command in bin/, the window program it starts in libexec/oscilloscope/,
# the help page (with the screenshot it shows) in
# share/oscilloscope/, the menu entry in share/applications/ and the scalable
# icon in share/icons/hicolor/scalable/apps/.
include(${CMAKE_CURRENT_LIST_DIR}/install_layout.cmake)

if(TARGET oscilloscope)
  install(TARGETS oscilloscope RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(TARGETS oscilloscope-window RUNTIME DESTINATION ${OSC_WINDOW_INSTALL_DIR})
endif()
install(FILES ${PROJECT_SOURCE_DIR}/docs/help/index.html DESTINATION ${OSC_HELP_INSTALL_DIR})
# The page shows ../screenshot.png, as it does in the source tree's docs/.
install(FILES ${PROJECT_SOURCE_DIR}/docs/screenshot.png DESTINATION ${OSC_DATA_INSTALL_DIR})
install(FILES ${PROJECT_SOURCE_DIR}/data/oscilloscope.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/data/oscilloscope.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
