# vr_add_test(<name> LABEL <area> [QT] [LOCK <resource>] SOURCES ... [LIBS ...])
# Builds one GoogleTest program and registers its cases with CTest under the area label.
# With QT the program uses the shared test main, which starts a headless QApplication.
# LOCK names a shared resource (a print queue, say): cases holding the same lock never
# run at the same time, even in a parallel ctest run.
function(vr_add_test name)
  cmake_parse_arguments(T "QT" "LOCK" "LABEL;SOURCES;LIBS" ${ARGN})
  set(lock_property)
  if(T_LOCK)
    set(lock_property RESOURCE_LOCK ${T_LOCK})
  endif()
  add_executable(${name} ${T_SOURCES})
  if(T_QT)
    target_link_libraries(${name} PRIVATE vr_test_support ${T_LIBS} GTest::gtest GTest::gmock)
  else()
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  endif()
  list(GET T_LABEL 0 first_label)
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${first_label}" ENVIRONMENT "QT_QPA_PLATFORM=offscreen" ${lock_property})
  # The discovery script passes properties on as plain words, so a list of labels would be
  # cut to its first one: a second script, read after the discovered tests, sets them all.
  list(LENGTH T_LABEL label_count)
  if(label_count GREATER 1)
    set(labels_script "${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake")
    file(WRITE "${labels_script}"
      "if(DEFINED ${name}_TESTS)\n  set_tests_properties(\${${name}_TESTS} PROPERTIES LABELS \"${T_LABEL}\")\nendif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${labels_script}")
  endif()
endfunction()

# vr_add_subdirs([EXCEPT dir ...])
# Adds every immediate subfolder of the current source folder that has a CMakeLists.txt,
# in name order, so a new area only needs a folder of its own.
function(vr_add_subdirs)
  cmake_parse_arguments(S "" "" "EXCEPT" ${ARGN})
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child}
       AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt
       AND NOT child IN_LIST S_EXCEPT)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
