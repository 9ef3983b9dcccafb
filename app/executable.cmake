# The qorvina program and its window module.
#
# qorvina links no Qt: the command-line options that print and exit run on the libraries
# without a window toolkit (qorvina_cli, the sheet's layout and text) over libzentrax.
# libqorvina_gui.so holds the windows on Qt 6 Widgets and the sheet painting on Qt GUI; the
# program loads it with dlopen when a window is wanted or a PDF/PNG sheet is painted. The
# module is built beside the program (the build tree) and installed in the library folder;
# the program looks in both (WindowModuleLoader.cpp).
find_package(Qt6 REQUIRED COMPONENTS Widgets)

add_library(qorvina_gui MODULE ${CMAKE_CURRENT_SOURCE_DIR}/WindowModuleMain.cpp)
target_include_directories(qorvina_gui PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(qorvina_gui PRIVATE qorvina_window qorvina_cli_export qorvina_cli
  qorvina_midifile qorvina_harp zentrax)
# Only the entry points leave the module: its copies of the app libraries stay inside it and
# never bind to the program's.
target_link_options(qorvina_gui PRIVATE -Wl,--version-script=${CMAKE_CURRENT_SOURCE_DIR}/window-module.map)
set_property(TARGET qorvina_gui APPEND PROPERTY LINK_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/window-module.map)
install(TARGETS qorvina_gui LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})

file(RELATIVE_PATH _qorvina_bin_to_lib
  ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR})
add_executable(qorvina ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp ${CMAKE_CURRENT_SOURCE_DIR}/WindowModuleLoader.cpp)
target_compile_definitions(qorvina PRIVATE QORVINA_BIN_TO_LIB="${_qorvina_bin_to_lib}")
target_include_directories(qorvina PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(qorvina PRIVATE qorvina_cli_export_core qorvina_cli qorvina_midifile
  qorvina_harp zentrax ${CMAKE_DL_LIBS})
# Whoever runs the program may need its window: the module is built with it.
add_dependencies(qorvina qorvina_gui)
install(TARGETS qorvina RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
