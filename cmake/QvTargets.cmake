# Helpers that give every deliverable and test the same shape.

# qv_plugin(NAME SOURCES ... LIBS ...): a library deliverable, loaded by the component
# registry from bin/plugins on first use of a class whose name begins with NAME.
function(qv_plugin name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} MODULE ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE QvPlatform QvPlatformUi QvData QvInterfaces ${ARG_LIBS})
  set_target_properties(${name} PROPERTIES
    PREFIX "lib"
    LIBRARY_OUTPUT_DIRECTORY ${QV_PLUGIN_DIR})
  set_property(GLOBAL APPEND PROPERTY QV_PLUGINS ${name})
endfunction()

# qv_program(NAME SOURCES ... LIBS ...): a program deliverable.
function(qv_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE QvPlatform QvPlatformUi QvData QvInterfaces ${ARG_LIBS})
endfunction()

# qv_test(NAME SOURCES ... LIBS ... [DEPENDS targets]): one QtTest executable run by ctest
# offscreen. Tests that need plugins or programs name them in DEPENDS so they are built first.
function(qv_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;DEPENDS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test QvTestSupport QvPlatform QvPlatformUi QvData QvInterfaces ${ARG_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${QV_BIN_DIR})
  # Database tests build from the assembled schema scripts.
  add_dependencies(${name} QvSchemaScripts ${ARG_DEPENDS})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TZ=Europe/Lisbon;LANG=C.UTF-8;QV_PLUGIN_DIR=${QV_PLUGIN_DIR}"
    TIMEOUT 600)
endfunction()
