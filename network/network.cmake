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
