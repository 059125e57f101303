# network.cmake -- the usage counter: libcurl under both backends, and the counter's own server
# (zorbi-counter) that the demo and the tests request.
pkg_check_modules(LIBCURL REQUIRED IMPORTED_TARGET libcurl)
pkg_check_modules(CPPHTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)
find_package(Threads REQUIRED)

foreach(target zorbi_platform_common zorbi_platform_real zorbi_platform_headless)
  target_link_libraries(${target} PUBLIC PkgConfig::LIBCURL)
endforeach()

add_executable(zorbi-counter tools/counter_main.cpp)
zorbi_target_defaults(zorbi-counter)
target_link_libraries(zorbi-counter PRIVATE PkgConfig::CPPHTTPLIB PkgConfig::SQLITE3 Threads::Threads)

# The tests start zorbi-counter themselves. The test target is made after this file is read, so
# its wiring waits for the end of the top-level directory.
function(zorbi_network_test_wiring)
  if(TARGET zorbi_tests)
    target_compile_definitions(zorbi_tests PRIVATE ZORBI_COUNTER_BINARY="$<TARGET_FILE:zorbi-counter>")
    add_dependencies(zorbi_tests zorbi-counter)
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL zorbi_network_test_wiring)
