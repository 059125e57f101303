# video.cmake -- the video player (platform/video.cpp) on FFmpeg, and its benchmark.
# Debian packages: libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev.
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libswscale libswresample libavutil)

target_sources(zorbi_platform_common PRIVATE ${CMAKE_SOURCE_DIR}/platform/video.cpp)
target_link_libraries(zorbi_platform_common PUBLIC PkgConfig::FFMPEG)
# The backends take the common objects whole, so they bring the libraries along themselves.
target_link_libraries(zorbi_platform_real PUBLIC PkgConfig::FFMPEG)
target_link_libraries(zorbi_platform_headless PUBLIC PkgConfig::FFMPEG)

# Plays a clip in real time and prints its cost beside FFmpeg's own decoding; not a test.
add_executable(zorbi-video-bench ${CMAKE_SOURCE_DIR}/bench/video_bench.cpp)
zorbi_target_defaults(zorbi-video-bench)
target_link_libraries(zorbi-video-bench PRIVATE zorbi_platform_headless)
