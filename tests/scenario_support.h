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
