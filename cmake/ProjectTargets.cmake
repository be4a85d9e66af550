# Helpers shared by every folder: one library per folder, warnings on, sources listed by glob so that
# a new file in a folder needs no edit elsewhere.

function(ps_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

# ps_library(<name> LINKS <targets...>): the library of the current folder, built from its .cpp files.
function(ps_library name)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_LINKS})
  ps_warnings(${name})
endfunction()

# ps_test(<name> SOURCES <files...> LINKS <targets...> [BOTH_BACKENDS]): one Qt Test executable.
# BOTH_BACKENDS marks a suite that runs on SQLite and again on PostgreSQL when PS_TEST_PG is set.
function(ps_test name)
  cmake_parse_arguments(ARG "BOTH_BACKENDS;GUI" "" "SOURCES;LINKS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test testsupport ${ARG_LINKS})
  ps_warnings(${name})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;PS_TEST_BACKEND=sqlite")
  if(ARG_BOTH_BACKENDS)
    add_test(NAME ${name}_pg COMMAND ${name})
    set_tests_properties(${name}_pg PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;PS_TEST_BACKEND=postgres")
  endif()
endfunction()
