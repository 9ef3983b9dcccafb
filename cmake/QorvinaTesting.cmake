# qorvina_add_gtest(<name> SOURCES <files...> LIBS <targets...> [ENV <VAR=value...>] [LABELS <l...>] [SERIAL])
# Builds one GoogleTest executable and registers each of its cases with CTest. SERIAL runs
# each case with no other test beside it (for cases that measure sound rendered in real time).
find_package(GTest REQUIRED)
include(GoogleTest)

function(qorvina_add_gtest name)
  cmake_parse_arguments(T "SERIAL" "" "SOURCES;LIBS;ENV;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gmock GTest::gtest_main Threads::Threads)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
  set(props ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 120)
  # A test's own variables reach it through `cmake -E env`, which runs the discovery and
  # every case: in PROPERTIES a second ENVIRONMENT entry would be read as a property name.
  if(T_ENV)
    set_property(TARGET ${name} PROPERTY CROSSCOMPILING_EMULATOR ${CMAKE_COMMAND} -E env ${T_ENV})
  endif()
  if(T_SERIAL)
    list(APPEND props RUN_SERIAL TRUE)
  endif()
  if(T_LABELS)
    list(APPEND props LABELS "${T_LABELS}")
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 30
    PROPERTIES ${props})
endfunction()

# qorvina_add_window_test(<name> <files...> [SERIAL])
# A test of the running program (offscreen, the capture device, a private settings folder)
# kept beside the folder it tests: the fixture and the test main of tests/window. SERIAL as
# for qorvina_add_gtest.
function(qorvina_add_window_test name)
  cmake_parse_arguments(W "SERIAL" "" "" ${ARGN})
  set(serial)
  if(W_SERIAL)
    set(serial SERIAL)
  endif()
  find_package(Qt6 REQUIRED COMPONENTS Widgets Test)
  qorvina_add_gtest(${name} SOURCES ${PROJECT_SOURCE_DIR}/tests/window/ShellTestMain.cpp ${W_UNPARSED_ARGUMENTS}
    LIBS qorvina_window Qt6::Test ${serial})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/window)
endfunction()
