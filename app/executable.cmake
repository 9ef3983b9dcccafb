# The qorvina program: the app libraries on top of libzentrax.
find_package(Qt6 REQUIRED COMPONENTS Widgets)
add_executable(qorvina ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
target_link_libraries(qorvina PRIVATE qorvina_shell qorvina_shell_export qorvina_shell_core qorvina_midifile qorvina_harp zentrax)
install(TARGETS qorvina RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
