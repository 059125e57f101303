// draw_bench.cpp -- how long drawing a whole question screen takes in the headless frame, at the
// smallest and a large screen size.
#include <benchmark/benchmark.h>

#include <cstring>

#include "core/config.h"
#include "core/layout.h"
#include "core/text_util.h"
#include "core/zorbi.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "player/progress.h"
#include "questions/bank.h"
#include "screen/question_screen.h"

namespace {

// Fills bank record 0 with a three-line question, four answers (the second one correct), a pupil
// name and zeroed session counters, so every box on the drawn screen holds text. Zeroing the
// record first leaves the image, sound and video names empty.
void FillQuestion() {
    QuestionRecord& record = questionBank[0];
    memset(&record, 0, sizeof record);
    CopyText(record.questionLine[0], "Dans quel organe du corps humain");
    CopyText(record.questionLine[1], "le sang est-il #boxygéné# ?");
    CopyText(record.questionLine[2], "(une seule réponse)");
    const char* answers[4][2] = {{"Le coeur", ""}, {"Les poumons", "droit et gauche"}, {"Le foie", ""}, {"Les reins", ""}};
    for (int k = 0; k < 4; ++k) {
        CopyText(record.answer[k].line[0], answers[k][0]);
        CopyText(record.answer[k].line[1], answers[k][1]);
    }
    CopyText(record.correctAnswer, "2");
    CopyText(player.displayLastName, "DUPONT");
    CopyText(player.displayFirstName, "Jean");
    session = SessionCounters{};
}

// range(0) and range(1) are the width and height from each Args line. Start-up, background pieces
// and the question are prepared outside the timed loop, so only DrawQuestionScreen(0) is measured.
// The closing calls follow ReleaseEverything's order.
void DrawWholeQuestionScreen(benchmark::State& state) {
    headless::Configure((int)state.range(0), (int)state.range(1));
    StartPlatform();
    BuildBackgroundPieces();
    FillQuestion();
    for (auto _ : state) DrawQuestionScreen(0);
    ReleaseLayoutBitmaps();
    CloseMouse();
    CloseFont();
    CloseSound();
    CloseGraph();
}
BENCHMARK(DrawWholeQuestionScreen)->Args({1024, 768})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
