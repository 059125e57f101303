// video_bench.cpp -- zorbi-video-bench [CLIP]: plays a clip into the 400 x 300 rectangle of the
// video screen in real time and prints what it cost, beside the cost of FFmpeg's own command
// decoding the same file. Without CLIP it makes a 20-second 640 x 480 H.264 clip with AAC sound
// (the ffmpeg command must be installed).
//
// The player runs on the headless backend, whose clock is virtual: it moves only when told. Here
// it is moved in step with the wall clock before every call, and the loop rests 10 ms between
// calls as the program's input polls do, so that the player meets the same timing as in the
// program, with no screen or sound card needed. FFmpeg's decoding is timed three times and the
// least kept, the machine's other work counting least in it.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/platform.h"

extern char** environ;

namespace headless {
void AdvanceMillis(long long milliseconds);  // device_headless.cpp
}

namespace {

constexpr int kRestMilliseconds = 10;  // what an idle input poll rests in the program

double Seconds(const timeval& time) { return (double)time.tv_sec + (double)time.tv_usec / 1e6; }
double CpuSeconds(const rusage& usage) { return Seconds(usage.ru_utime) + Seconds(usage.ru_stime); }

// Runs a command without a shell; its CPU time in seconds, or -1 when it failed.
double ChildCpuSeconds(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return CpuSeconds(usage);
}

}  // namespace

int main(int argc, char** argv) {
    std::string clip;
    std::filesystem::path scratch;
    if (argc > 1) {
        clip = argv[1];
    } else {
        scratch = std::filesystem::temp_directory_path() / ("zorbi_video_bench_" + std::to_string(getpid()));
        std::filesystem::create_directories(scratch);
        clip = (scratch / "clip.mp4").string();
        std::printf("making %s (20 s, 640x480, H.264 + AAC)\n", clip.c_str());
        if (ChildCpuSeconds({"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                             "testsrc2=size=640x480:rate=25:duration=20", "-f", "lavfi", "-i",
                             "sine=frequency=440:sample_rate=44100:duration=20", "-c:v", "libx264", "-preset",
                             "medium", "-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a", "128k", "-ac", "2",
                             clip}) < 0) {
            std::fprintf(stderr, "zorbi-video-bench: cannot make the clip (is ffmpeg installed?)\n");
            return 1;
        }
    }

    headless::Configure(1024, 768);
    InitGraph(3, 2, 0);
    InitSound();
    const int x = GetMaxX() / 2 - 200, y = GetMaxY() / 2 - 150;

    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    const auto wallStart = std::chrono::steady_clock::now();
    const long long virtualStart = ClockMillis();
    auto keepInStep = [&] {
        const long long real = std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now() - wallStart)
                                   .count();
        const long long behind = real - (ClockMillis() - virtualStart);
        if (behind > 0) headless::AdvanceMillis(behind);
    };
    OpenVideo(clip.c_str());
    long long end = GetVideoEndTime();
    for (;;) {
        keepInStep();
        const bool ended = GetVideoCurrentTime() == (end = GetVideoEndTime());
        PlayVideo(x, y, 400, 300, 0);
        if (ended) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(kRestMilliseconds));
    }
    const VideoStats stats = GetVideoStats();
    CloseVideo();
    getrusage(RUSAGE_SELF, &after);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    const double playerCpu = CpuSeconds(after) - CpuSeconds(before);
    CloseSound();
    CloseGraph();

    double decodeCpu = -1;
    for (int run = 0; run < 3; ++run) {
        const double cpu = ChildCpuSeconds({"ffmpeg", "-nostdin", "-v", "error", "-i", clip, "-f", "null", "-"});
        if (cpu >= 0 && (decodeCpu < 0 || cpu < decodeCpu)) decodeCpu = cpu;
    }
    std::printf("clip            %s\n", clip.c_str());
    std::printf("played          %.2f s of a %.2f s extract\n", wall, (double)end / 1000);
    std::printf("frames decoded  %lld\n", stats.framesDecoded);
    std::printf("frames shown    %lld\n", stats.framesShown);
    std::printf("frames dropped  %lld\n", stats.framesDropped);
    std::printf("sound           %s, %lld frames queued, drift at the end %lld ms, largest %lld ms\n",
                stats.hasSound ? "played" : "none", stats.soundFramesQueued, stats.soundDriftMs,
                stats.maxSoundDriftMs);
    std::printf("player CPU      %.3f s\n", playerCpu);
    if (decodeCpu >= 0) {
        std::printf("ffmpeg -f null  %.3f s\n", decodeCpu);
        std::printf("ratio           %.2f (goal: at most 1.50)\n", decodeCpu > 0 ? playerCpu / decodeCpu : 0.0);
    } else {
        std::printf("ffmpeg -f null  not run (no ffmpeg command)\n");
    }
    if (!scratch.empty()) std::filesystem::remove_all(scratch);
    return 0;
}
