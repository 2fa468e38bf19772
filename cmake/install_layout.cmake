# Where an installed program keeps its files, following the freedesktop and GNU
# conventions under the install prefix. The command in bin/ finds the window
# program, and the window program its help page, from the directory of its own
# executable, so only the paths between them are built in.
include(GNUInstallDirs)

# <prefix>/libexec/oscilloscope: the window program, started by the command.
set(OSC_WINDOW_INSTALL_DIR ${CMAKE_INSTALL_LIBEXECDIR}/${PROJECT_NAME})
file(RELATIVE_PATH OSC_WINDOW_PROGRAM_FROM_BINDIR
  ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBEXECDIR}/${PROJECT_NAME}/oscilloscope-window)

# <prefix>/share/oscilloscope: the help page in help/, its screenshot beside the
# folder, as in the source tree's docs/.
set(OSC_DATA_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/${PROJECT_NAME})
set(OSC_HELP_INSTALL_DIR ${OSC_DATA_INSTALL_DIR}/help)
file(RELATIVE_PATH OSC_HELP_PAGE_FROM_WINDOW_DIR
  ${CMAKE_INSTALL_FULL_LIBEXECDIR}/${PROJECT_NAME} ${CMAKE_INSTALL_FULL_DATADIR}/${PROJECT_NAME}/help/index.html)
set(OSC_SOURCE_HELP_PAGE ${PROJECT_SOURCE_DIR}/docs/help/index.html)
