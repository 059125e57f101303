// scenario_support.h -- what the tests that play whole runs with zorbi-scenario share: a copy of
// the demo data to run in, the run itself, and the pupil's usual names and clicks.
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <stb_image.h>

namespace scenario {

namespace fs = std::filesystem;

struct RunResult {
    std::string out;
    std::string err;
    int status = -1;
};

inline std::string ReadAll(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// A snapshot the runner wrote, as RGB pixels: what a test looks at.
struct Shot {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    Shot() = default;
    explicit Shot(const std::string& path) { Load(path); }
    bool Load(const std::string& path) {
        int channels = 0;
        unsigned char* pixels = stbi_load(path.c_str(), &width, &height, &channels, 3);
        if (!pixels) return false;
        rgb.assign(pixels, pixels + (size_t)width * height * 3);
        stbi_image_free(pixels);
        return true;
    }
    unsigned At(int x, int y) const {
        const unsigned char* p = rgb.data() + 3 * ((size_t)y * width + x);
        return ((unsigned)p[0] << 16) | ((unsigned)p[1] << 8) | p[2];
    }
    // Pixels of exactly this colour in the rectangle.
    int Count(int x1, int y1, int x2, int y2, unsigned colour) const {
        int count = 0;
        for (int y = y1; y <= y2 && y < height; ++y)
            for (int x = x1; x <= x2 && x < width; ++x) count += At(x, y) == colour;
        return count;
    }
    long Sum(int x1, int y1, int x2, int y2) const {
        long sum = 0;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) sum += rgb[3 * ((size_t)y * width + x)];
        return sum;
    }
};

inline const std::string kNames = "type dupont\nkey ENTER\ntype jean\nkey ENTER\n";
// Virtual centres of the four answer boxes.
inline constexpr int kAnswerX[4] = {254, 765, 254, 765};
inline constexpr int kAnswerY[4] = {472, 472, 612, 612};

inline std::string ClickAnswer(int k) {
    return "vclick " + std::to_string(kAnswerX[k - 1]) + " " + std::to_string(kAnswerY[k - 1]) + "\n";
}

// A fresh copy of the demo data for the running test, with no progress file and a remembered
// route that is none, so that the run sends no usage-counter request.
inline fs::path PrepareRunFolder(const std::string& prefix) {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const fs::path folder =
        fs::temp_directory_path() / (prefix + "_" + std::string(test->name()) + "_" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::copy(ZORBI_DEMO_RUN, folder, fs::copy_options::recursive);
    for (const auto& entry : fs::directory_iterator(folder / "InfosZorbi" / "joueurs"))
        if (entry.path().extension() == ".txt") fs::remove(entry.path());
    std::ofstream(folder / "InfosZorbi" / "infos" / "connexion.txt") << "0";
    return folder;
}

// Plays `script` with the scenario runner in `folder`.
inline RunResult Run(const fs::path& folder, const std::string& script) {
    std::ofstream(folder / "script.txt") << script;
    const std::string command =
        "cd '" + folder.string() + "' && '" ZORBI_SCENARIO_BINARY "' script.txt > out.txt 2> err.txt";
    RunResult result;
    const int raw = std::system(command.c_str());
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.out = ReadAll(folder / "out.txt");
    result.err = ReadAll(folder / "err.txt");
    return result;
}

}  // namespace scenario
