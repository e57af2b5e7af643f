# Helpers that give every deliverable and test the same shape.
#
# Installed tree (cmake --install build --prefix DIR): the same layout as build/bin, under DIR/bin:
#   bin/            the program deliverables      bin/plugins/   the library deliverables
#   bin/lib/        the shared platform libraries  bin/Scripts/   the schema scripts
#   bin/Deploy/     the deployment settings
set(QV_INSTALL_BIN bin)
set(QV_INSTALL_PLUGINS ${QV_INSTALL_BIN}/plugins)
set(QV_INSTALL_LIBS ${QV_INSTALL_BIN}/lib)

# What a deliverable builds in stays its own: plugins and programs compile with hidden symbols, and the
# static libraries they link (QvCommon, QvFinderEngine, ...) are kept out of their dynamic symbol table,
# so no deliverable's copy of a library can stand in for another's. A plugin exports its factory entry
# (moc marks it) and the interface classes of platform/interfaces (QV_PUBLISHED).
function(qv_hide_symbols target)
  set_target_properties(${target} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_link_options(${target} PRIVATE "LINKER:--exclude-libs,ALL")
endfunction()

# qv_plugin(NAME SOURCES ... LIBS ...): a library deliverable, loaded by the component
# registry from bin/plugins on first use of a class whose name begins with NAME.
function(qv_plugin name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} MODULE ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE QvPlatform QvPlatformUi QvData QvInterfaces ${ARG_LIBS})
  set_target_properties(${name} PROPERTIES
    PREFIX "lib"
    LIBRARY_OUTPUT_DIRECTORY ${QV_PLUGIN_DIR})
  qv_hide_symbols(${name})
  install(TARGETS ${name} LIBRARY DESTINATION ${QV_INSTALL_PLUGINS})
  set_property(GLOBAL APPEND PROPERTY QV_PLUGINS ${name})
endfunction()

# qv_program(NAME SOURCES ... LIBS ...): a program deliverable.
function(qv_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE QvPlatform QvPlatformUi QvData QvInterfaces ${ARG_LIBS})
  qv_hide_symbols(${name})
  install(TARGETS ${name} RUNTIME DESTINATION ${QV_INSTALL_BIN})
  set_property(GLOBAL APPEND PROPERTY QV_PROGRAMS ${name})
endfunction()

# qv_test(NAME SOURCES ... LIBS ... [DEPENDS targets] [PLUGIN_DIR dir]): one QtTest executable run by ctest
# offscreen (nothing without BUILD_TESTING). Tests that need plugins or programs name them in DEPENDS so
# they are built first; PLUGIN_DIR points the component registry at another plugins folder (test plugins).
function(qv_test name)
  if(NOT BUILD_TESTING)
    return()
  endif()
  cmake_parse_arguments(ARG "" "PLUGIN_DIR" "SOURCES;LIBS;DEPENDS" ${ARGN})
  if(NOT ARG_PLUGIN_DIR)
    set(ARG_PLUGIN_DIR ${QV_PLUGIN_DIR})
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test QvTestSupport QvPlatform QvPlatformUi QvData QvInterfaces ${ARG_LIBS})
  # Every test process loads QvPlatformUi, as every program does: its windows then get what the programs'
  # get before their first window (locale, Qt's texts, design font), even when the test calls nothing in it.
  target_link_options(${name} PRIVATE "LINKER:--no-as-needed")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${QV_BIN_DIR})
  # Database tests build from the assembled schema scripts.
  add_dependencies(${name} QvSchemaScripts ${ARG_DEPENDS})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TZ=Europe/Lisbon;LANG=C.UTF-8;QV_PLUGIN_DIR=${ARG_PLUGIN_DIR}"
    TIMEOUT 600)
endfunction()

# qv_test_screen(TEST SIZE): runs the ctest test TEST offscreen on a screen of SIZE ("1280x800" or "1600x1000",
# tests/road/screens) in place of the offscreen default of 800 x 600, for windows that take their size from
# their screen.
function(qv_test_screen test size)
  if(NOT BUILD_TESTING)
    return()
  endif()
  set_tests_properties(${test} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen:configfile=${CMAKE_SOURCE_DIR}/tests/road/screens/screen-${size}.json;TZ=Europe/Lisbon;LANG=C.UTF-8;QV_PLUGIN_DIR=${QV_PLUGIN_DIR}"
    TIMEOUT 600)
endfunction()

# qv_engine(TARGET): declares a library without windows. The configure step fails when anything it links,
# directly or through another library, is Qt Widgets.
function(qv_engine target)
  set_property(GLOBAL APPEND PROPERTY QV_ENGINES ${target})
endfunction()

# The targets a link list names, with LINK_ONLY and LINK_LIBRARY wrappers taken off.
function(_qv_link_targets items out)
  set(found)
  foreach(item ${items})
    if(item MATCHES "^\\$<LINK_ONLY:(.+)>$")
      set(item ${CMAKE_MATCH_1})
    elseif(item MATCHES "^\\$<LINK_LIBRARY:[^,]+,(.+)>$")
      string(REPLACE "," ";" item "${CMAKE_MATCH_1}")
    endif()
    foreach(name ${item})
      if(NOT name MATCHES "^\\$<" AND TARGET ${name})
        list(APPEND found ${name})
      endif()
    endforeach()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

function(_qv_check_engine engine)
  set(todo ${engine})
  set(seen)
  while(todo)
    list(POP_FRONT todo t)
    get_target_property(aliased ${t} ALIASED_TARGET)
    if(aliased)
      set(t ${aliased})
    endif()
    if(t IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${t})
    if(t STREQUAL "Qt6::Widgets")
      message(FATAL_ERROR "${engine} is declared without windows (qv_engine) but links Qt Widgets through ${via_${t}}.")
    endif()
    get_target_property(type ${t} TYPE)
    get_target_property(imported ${t} IMPORTED)
    set(links)
    if(NOT imported AND NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct ${t} LINK_LIBRARIES)
      if(direct)
        list(APPEND links ${direct})
      endif()
    endif()
    get_target_property(iface ${t} INTERFACE_LINK_LIBRARIES)
    if(iface)
      list(APPEND links ${iface})
    endif()
    _qv_link_targets("${links}" next)
    foreach(n ${next})
      if(NOT DEFINED via_${n})
        set(via_${n} ${t})
      endif()
    endforeach()
    list(APPEND todo ${next})
  endwhile()
endfunction()

# Every target declared in dir and below.
function(_qv_targets_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    _qv_targets_below(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Checks and install rules over the whole build, declared once every folder has declared its targets.
function(qv_build_checks)
  # No engine links Qt Widgets.
  get_property(engines GLOBAL PROPERTY QV_ENGINES)
  foreach(e ${engines})
    _qv_check_engine(${e})
  endforeach()

  # The shared libraries the deliverables load go into the installed tree (bin/lib).
  _qv_targets_below(${CMAKE_SOURCE_DIR} all)
  foreach(t ${all})
    get_target_property(type ${t} TYPE)
    get_target_property(dir ${t} SOURCE_DIR)
    if(type STREQUAL "SHARED_LIBRARY" AND NOT dir MATCHES "/tests?(/|$)")
      install(TARGETS ${t} LIBRARY DESTINATION ${QV_INSTALL_LIBS})
    endif()
  endforeach()

  # QvSuite: what running the suite needs (programs, plugins, schema scripts and the other files the
  # build lays out), without the tests and benchmarks; `make run` builds only this.
  get_property(plugins GLOBAL PROPERTY QV_PLUGINS)
  get_property(programs GLOBAL PROPERTY QV_PROGRAMS)
  add_custom_target(QvSuite)
  add_dependencies(QvSuite ${plugins} ${programs})
  foreach(t ${all})
    get_target_property(type ${t} TYPE)
    get_target_property(dir ${t} SOURCE_DIR)
    get_target_property(excluded ${t} EXCLUDE_FROM_ALL)
    if(type STREQUAL "UTILITY" AND NOT excluded AND NOT dir MATCHES "/(tests?|bench)(/|$)")
      add_dependencies(QvSuite ${t})
    endif()
  endforeach()

  # The sources of the window layer: every production target that is not an engine, not under platform/db,
  # and not a test or a benchmark (their sources and sibling headers). Only engines hold SQL text.
  set(window_sources)
  foreach(t ${all})
    get_target_property(type ${t} TYPE)
    get_target_property(dir ${t} SOURCE_DIR)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$"
       OR t IN_LIST engines OR dir MATCHES "/(tests?|bench|testsupport)(/|$)"
       OR dir MATCHES "^${CMAKE_SOURCE_DIR}/platform/db(/|$)")
      continue()
    endif()
    get_target_property(sources ${t} SOURCES)
    foreach(s ${sources})
      if(s MATCHES "^\\$<")
        continue()
      endif()
      cmake_path(ABSOLUTE_PATH s BASE_DIRECTORY ${dir} NORMALIZE OUTPUT_VARIABLE abs)
      string(REGEX REPLACE "\\.[^./]*$" ".h" header "${abs}")
      foreach(f ${abs} ${header})
        if(f MATCHES "\\.(cpp|cc|cxx|h|hpp)$" AND EXISTS ${f} AND f MATCHES "^${CMAKE_SOURCE_DIR}/"
           AND NOT f MATCHES "^${CMAKE_BINARY_DIR}/" AND NOT f MATCHES "/(tests?|bench)/")
          file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${f})
          list(APPEND window_sources ${rel})
        endif()
      endforeach()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES window_sources)
  list(SORT window_sources)
  list(JOIN window_sources "\n" window_text)
  file(WRITE ${CMAKE_BINARY_DIR}/qv_window_sources.txt "${window_text}\n")

  # The sources that hold statement text: every engine's and the data layer's (tests/backends reads their
  # ordering reads).
  set(engine_sources)
  foreach(t ${engines} QvData)
    get_target_property(dir ${t} SOURCE_DIR)
    get_target_property(sources ${t} SOURCES)
    foreach(s ${sources})
      cmake_path(ABSOLUTE_PATH s BASE_DIRECTORY ${dir} NORMALIZE OUTPUT_VARIABLE abs)
      if(abs MATCHES "\\.cpp$" AND EXISTS ${abs} AND abs MATCHES "^${CMAKE_SOURCE_DIR}/" AND NOT abs MATCHES "^${CMAKE_BINARY_DIR}/")
        file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${abs})
        list(APPEND engine_sources ${rel})
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES engine_sources)
  list(SORT engine_sources)
  list(JOIN engine_sources "\n" engine_text)
  file(WRITE ${CMAKE_BINARY_DIR}/qv_engine_sources.txt "${engine_text}\n")

  if(BUILD_TESTING)
    # Only engines speak SQL: no statement text in the window layer but what the allow-list names.
    set(sqlcheck ${CMAKE_SOURCE_DIR}/tests/build/sqlliterals.py)
    add_test(NAME tst_sqlliterals COMMAND python3 ${sqlcheck} check ${CMAKE_SOURCE_DIR}
             ${CMAKE_BINARY_DIR}/qv_window_sources.txt ${CMAKE_SOURCE_DIR}/tests/build/sqlliterals-allowed.txt)
    add_test(NAME tst_sqlliterals_selftest COMMAND python3 ${sqlcheck} selftest)
    # No plugin exports more than its entry and the published interfaces.
    set(files)
    foreach(p ${plugins})
      list(APPEND files $<TARGET_FILE:${p}>)
    endforeach()
    add_test(NAME tst_exports COMMAND bash ${CMAKE_SOURCE_DIR}/tests/build/exports.sh ${files})
    # `make run` builds QvSuite alone: every deliverable, nothing of the tests.
    set(deliverables)
    foreach(t ${plugins} ${programs})
      list(APPEND deliverables $<TARGET_FILE:${t}>)
    endforeach()
    add_test(NAME tst_suitetarget COMMAND bash ${CMAKE_SOURCE_DIR}/tests/build/suitetarget.sh ${CMAKE_BINARY_DIR} ${deliverables})
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL qv_build_checks)
