# One test program per folder under tests/, labelled with the folder's name.
# Folders of the engine run under a QCoreApplication; the others under an
# offscreen QApplication.
find_package(GTest REQUIRED)
include(GoogleTest)

add_library(quillmo_test_core STATIC tests/support/core_main.cpp tests/support/TestSupport.cpp)
target_link_libraries(quillmo_test_core PUBLIC quillmo_engine GTest::gtest GTest::gmock)
target_include_directories(quillmo_test_core PUBLIC ${CMAKE_SOURCE_DIR}/tests)
target_compile_definitions(quillmo_test_core PUBLIC QUILLMO_TEST_DATA="${CMAKE_SOURCE_DIR}/tests")

add_library(quillmo_test_gui STATIC tests/support/gui_main.cpp tests/support/TestSupport.cpp)
target_link_libraries(quillmo_test_gui PUBLIC quillmo_ui Qt6::Test GTest::gtest GTest::gmock)
target_include_directories(quillmo_test_gui PUBLIC ${CMAKE_SOURCE_DIR}/tests)
target_compile_definitions(quillmo_test_gui PUBLIC QUILLMO_TEST_DATA="${CMAKE_SOURCE_DIR}/tests")

function(quillmo_test_folder label support)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${label}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(test_${label} ${sources})
  target_link_libraries(test_${label} PRIVATE ${support})
  gtest_discover_tests(test_${label}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS ${label} ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    DISCOVERY_TIMEOUT 60)
endfunction()

foreach(label engine ml fill cli)
  quillmo_test_folder(${label} quillmo_test_core)
endforeach()
foreach(label platform library edit browse shell)
  quillmo_test_folder(${label} quillmo_test_gui)
endforeach()

# Script-level tests (model conversion, command line) register themselves here.
file(GLOB QUILLMO_EXTRA_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/*/tests.cmake)
foreach(extra IN LISTS QUILLMO_EXTRA_TESTS)
  include(${extra})
endforeach()
