# Helpers that keep the folder CMakeLists short.

# Warnings for our own code.
function(vemo_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

# The source files of a folder and of the named sub-folders (not deeper).
function(vemo_collect_sources out dir)
  set(patterns ${dir}/*.cpp ${dir}/*.h)
  foreach(sub ${ARGN})
    list(APPEND patterns ${dir}/${sub}/*.cpp ${dir}/${sub}/*.h)
  endforeach()
  file(GLOB found CONFIGURE_DEPENDS ${patterns})
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# One static library from every source file of a folder and of the sub-folders
# that group its capabilities (a folder past about 20 files is grouped so).
#   vemo_folder_library(<target> [SUBDIRS <folders>...] [DEPS <targets>...])
function(vemo_folder_library target)
  cmake_parse_arguments(ARG "" "" "SUBDIRS;DEPS" ${ARGN})
  vemo_collect_sources(sources ${CMAKE_CURRENT_SOURCE_DIR} ${ARG_SUBDIRS})
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  if(NOT sources)
    # A folder without code yet: an interface library keeps its dependents linking.
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR}/..)
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
    return()
  endif()
  vemo_collect_sources(all ${CMAKE_CURRENT_SOURCE_DIR} ${ARG_SUBDIRS})
  list(FILTER all INCLUDE REGEX "\\.h$")
  add_library(${target} STATIC ${sources} ${all})
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/..)
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  set_target_properties(${target} PROPERTIES AUTOMOC ON)
  vemo_warnings(${target})
endfunction()

# What an executable of a sanitizer build needs besides its code: the
# software OpenGL driver kept loaded to the end (platform/sanitizer/
# gl_driver_kept.cpp says why); in the thread-sanitizer build, a start of
# child programs that the sanitizer can follow (platform/sanitizer/
# tsan_process_start.cpp says why).
function(vemo_sanitizer_support target)
  if(NOT VEMO_SANITIZE STREQUAL "")
    target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/platform/sanitizer/gl_driver_kept.cpp)
  endif()
  if(VEMO_SANITIZE STREQUAL "thread")
    target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/platform/sanitizer/tsan_process_start.cpp)
  endif()
endfunction()

# A program that lets the web engine (Qt WebEngine) run and call our code:
# a page's navigation check, its load handlers, the web channel's bridge. In
# the address-sanitizer build its processes leave out the check that a sized
# delete names the allocated size, which the engine's own code fails when a
# page goes (AddressSanitizer cannot leave out one library's errors of this
# kind, only a process's), and keep two frames of each allocation's stack (the
# allocation and its caller), so that the engine's entry in scripts/lsan.supp
# matches a leak only where the engine itself allocated, not where our code
# that the engine calls did. The mark is built into the program (platform/
# sanitizer/web_engine_marked.cpp), so it holds however the program is
# started; a program without it stops where it makes a web page, saying so.
function(vemo_web_engine_program target)
  if(VEMO_SANITIZE STREQUAL "address")
    target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/platform/sanitizer/web_engine_marked.cpp)
  endif()
endfunction()

# The names of the road tests (gtest filter patterns, ':' between them): tests
# that start the program itself (see vemo_test_binary). The tests' helpers that
# start it check the name too (tests/common/test_kind.h).
set(VEMO_ROAD_TESTS "*RoadTest*:*PairTest*:DemoScriptTest.*")

# Entries that a test runs in a child process of its own (the recorder it kills,
# the peer that must die with it): a suite named *ChildEntry. Run alone they
# have nothing to do, so CTest never lists them as tests.
set(VEMO_CHILD_ENTRIES "*ChildEntry.*")

# One GoogleTest binary from every test file of tests/<folder> and of the named
# sub-folders (mirroring the folder under test); each test is registered with
# CTest and runs with Qt's offscreen platform. FOLDERS makes one binary named
# test_<name> of the test files of several folders instead.
# WEB_ENGINE marks a binary whose tests let the web engine run (see
# vemo_web_engine_program).
#   vemo_test_binary(<folder> [WEB_ENGINE] [SUBDIRS <folders>...] DEPS <targets>...)
#   vemo_test_binary(<name> [WEB_ENGINE] FOLDERS <folders>... DEPS <targets>...)
function(vemo_test_binary folder)
  cmake_parse_arguments(ARG "WEB_ENGINE" "" "SUBDIRS;FOLDERS;DEPS" ${ARGN})
  string(REPLACE "/" "_" name "test_${folder}")
  if(ARG_FOLDERS)
    set(sources "")
    foreach(from ${ARG_FOLDERS})
      vemo_collect_sources(found ${CMAKE_CURRENT_SOURCE_DIR}/${from})
      list(APPEND sources ${found})
    endforeach()
  else()
    vemo_collect_sources(sources ${CMAKE_CURRENT_SOURCE_DIR}/${folder} ${ARG_SUBDIRS})
  endif()
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  vemo_sanitizer_support(${name})
  target_link_libraries(${name} PRIVATE vemo_test_main ${ARG_DEPS})
  target_compile_definitions(${name} PRIVATE
    VEMO_TEST_SOURCE_DIR="${CMAKE_SOURCE_DIR}/tests"
    VEMO_TEST_PEERS_DIR="${CMAKE_SOURCE_DIR}/tests/peers")
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  vemo_warnings(${name})
  if(ARG_WEB_ENGINE)
    vemo_web_engine_program(${name})
  endif()
  # Each test is labelled with its folder and its kind. Road tests start the
  # program itself (as main starts it on a virtual display, as the second
  # instance of a relay pair, or through the demo script) and take from
  # seconds to minutes: "road". Every other test is a unit or window test that
  # finishes in seconds: "quick", the tests the address sanitizer runs at every
  # landing (.ci/run). A road test is told by its fixture's name. The tests
  # are found when ctest runs (one listing per kind); the kind joins the
  # folder in their labels then, by a script ctest reads after the listings.
  set(road "${VEMO_ROAD_TESTS}")
  foreach(kind road quick)
    if(kind STREQUAL "road")
      set(filter "${road}-${VEMO_CHILD_ENTRIES}")
    else()
      set(filter "-${road}:${VEMO_CHILD_ENTRIES}")
    endif()
    gtest_discover_tests(${name}
      DISCOVERY_TIMEOUT 60
      DISCOVERY_MODE PRE_TEST
      TEST_FILTER "${filter}"
      TEST_LIST ${name}_${kind}_tests
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" LABELS "${folder}" TIMEOUT 300)
  endforeach()
  set(labels "${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake")
  file(WRITE "${labels}"
       "foreach(kind road quick)\n"
       "  foreach(test IN LISTS ${name}_\${kind}_tests)\n"
       "    set_tests_properties(\"\${test}\" PROPERTIES LABELS \"${folder};\${kind}\")\n"
       "  endforeach()\n"
       "endforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${labels}")
endfunction()

# A fuzz target from tests/fuzz/<name>.cpp with its seeds (tests/fuzz/seeds/<name>,
# when the folder exists). A fuzz build (VEMO_FUZZ, scripts/fuzz) makes it a
# libFuzzer program, run for a bounded time under the CTest label "fuzz" (not
# part of the default test run); new inputs go to the build's corpus only.
# Every other build makes <name>_smoke, the same target behind a small driver
# (fuzz/smoke_driver.cpp) that runs the seeds and a few seconds of mutations
# of them in the default test run (labelled "smoke" and "quick"), so that a
# target that no longer builds or fails on its seeds fails the run. XML marks a target of XML texts: its
# mutations open runs of elements deep enough to reach any depth limit
# (fuzz/xml_depth_mutator.cpp), and libFuzzer may make inputs large enough for it.
# SOURCES adds test support files (paths below tests/, which is on the include path).
#   vemo_fuzz_target(<name> [XML] DEPS <targets>... [SOURCES <files>...])
function(vemo_fuzz_target name)
  cmake_parse_arguments(ARG "XML" "" "DEPS;SOURCES" ${ARGN})
  set(sources ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/${name}.cpp ${ARG_SOURCES})
  if(ARG_XML)
    list(APPEND sources $<TARGET_OBJECTS:vemo_fuzz_xml_depth>)
  endif()
  set(seeds ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/seeds/${name})
  if(NOT EXISTS ${seeds})
    set(seeds "")
  endif()
  if(VEMO_FUZZ)
    set(program ${name})
  else()
    set(program ${name}_smoke)
    list(APPEND sources $<TARGET_OBJECTS:vemo_fuzz_smoke_driver>)
  endif()
  add_executable(${program} ${sources})
  target_include_directories(${program} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_definitions(${program} PRIVATE VEMO_TEST_SOURCE_DIR="${CMAKE_SOURCE_DIR}/tests")
  target_link_libraries(${program} PRIVATE ${ARG_DEPS})
  add_dependencies(vemo_fuzz_targets ${program})
  if(NOT VEMO_FUZZ)
    vemo_sanitizer_support(${program})
    add_test(NAME ${program} COMMAND ${program} --seconds 2 --crash-file ${CMAKE_CURRENT_BINARY_DIR}/${program}-crash
             ${seeds})
    set_tests_properties(${program} PROPERTIES LABELS "smoke;quick" ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
    return()
  endif()
  target_link_options(${program} PRIVATE -fsanitize=fuzzer)
  set(corpus ${CMAKE_CURRENT_BINARY_DIR}/corpus/${name})
  file(MAKE_DIRECTORY ${corpus})
  set(options -max_total_time=${VEMO_FUZZ_SECONDS} -timeout=10 -rss_limit_mb=2048)
  if(ARG_XML)
    list(APPEND options -max_len=262144 -dict=${CMAKE_CURRENT_SOURCE_DIR}/fuzz/xml.dict)
  endif()
  add_test(NAME ${name} COMMAND ${name} ${options} ${corpus} ${seeds})
  set_tests_properties(${name} PROPERTIES LABELS "fuzz" ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
