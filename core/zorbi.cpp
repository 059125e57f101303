// zorbi.cpp -- the quiz driver: start-up in its fixed order, the question loop with its scoring,
// the end of the quiz and the ways out of the program.
#include "core/zorbi.h"

#include <cstdlib>
#include <cstring>

#include "core/config.h"
#include "core/layout.h"
#include "core/text_util.h"
#include "media/click.h"
#include "network/probe.h"
#include "platform/platform.h"
#include "player/name_entry.h"
#include "player/progress.h"
#include "questions/bank.h"
#include "review/correction.h"
#include "screen/countdown.h"
#include "screen/feedback.h"
#include "screen/question_screen.h"

// The counters and scratch texts shared by the whole program. ResetProgramState sets them back at
// every run.
SessionCounters session;
ScratchTexts scratch;

namespace {

// Empty unless SetQuestionsReadyObserver was called. StartQuiz calls it once the bank is shuffled.
std::function<void()> questionsReadyObserver;

// Every program-wide variable back to its start value, so that a run starts clean.
void ResetProgramState() {
    session = SessionCounters{};
    scratch = ScratchTexts{};
    gameConfig = GameConfig{};
    // Puts the folder back to the same start value it is given in config.cpp.
    CopyText(baseFolder, ".//InfosZorbi//");
    layout = LayoutState{};
    player = PlayerIdentity{};
    clockState = ClockState{};
    media = MediaFlags{};
    feedback = FeedbackState{};
    memset(questionBank, 0, sizeof questionBank);
}

// Releases what is still held, in the order of the Escape shutdown. Safe to call twice.
void ReleaseEverything() {
    // The bitmaps and datafile go first, the graphics mode last.
    ReleaseLayoutBitmaps();
    CloseMouse();
    CloseFont();
    CloseSound();
    CloseGraph();
}

// Moves to the next index, wipes the question and answer boxes and redraws with no answer marked.
// It also flags the countdown to restart for the new question.
void MoveToNextQuestion() {
    session.currentQuestion += 1;
    RestoreQuestionBox();
    for (int k = 1; k <= 4; ++k) RestoreAnswerBox(k);
    DrawQuestionScreen(0);
    clockState.clockRestartPending = 1;
}

// FinishQuiz never returns, so the MoveToNextQuestion that follows a last-question check never
// moves past questionCount - 1.
bool IsLastQuestion() { return session.currentQuestion == gameConfig.questionCount - 1; }

// Runs the questions until the quiz ends (which never returns) or Escape (which does).
void QuestionLoop() {
    const int dialX = SX(160), dialY = SY(296), dialRadius = SY(60);
    for (;;) {
        // Escape (27) returns to RunZorbi, which releases everything and exits with 0.
        if (GetKeyPressed() == 27) return;
        // A return of -1 means the time ran out. The question counts as wrong and is charged the
        // full time: with 20 seconds per question, totalTime grows by 20.
        if (UpdateCountdown(dialX, dialY, dialRadius, gameConfig.timePerQuestion) == -1) {
            questionBank[session.currentQuestion].resultState = result::TimedOut;
            session.totalTime += gameConfig.timePerQuestion;
            session.wrongCount += 1;
            clockState.answerTime = -1;
            ShowWrongFeedback();
            SavePlayerProgress();
            if (IsLastQuestion()) FinishQuiz();
            MoveToNextQuestion();
        }
        if (ClickMouse() != 1) continue;
        HideMouse();
        const uint8_t code = HandleClick();
        WaitMouseRelease();
        // Only codes 0 to 3, the answer boxes, count as answers. Any other code goes back to
        // polling.
        if (code > 3) continue;
        // Code 1 gives k = 2, which is compared with the digit '2' in correctAnswer. The result
        // state becomes 62 if correct and 2 if not.
        const int k = code + 1;
        QuestionRecord& record = questionBank[session.currentQuestion];
        // answerTime starts at -1, so a question answered without a positive reading adds nothing
        // to the total.
        session.totalTime += clockState.answerTime > 0 ? clockState.answerTime : 0;
        if (record.correctAnswer[0] == '0' + k) {
            record.resultState = (uint8_t)(result::CorrectBase + k);
            DrawQuestionScreen((uint8_t)k);
            session.correctCount += 1;
            ShowCorrectFeedback();
        } else {
            record.resultState = (uint8_t)k;
            session.wrongCount += 1;
            ShowWrongFeedback();
        }
        SavePlayerProgress();
        if (IsLastQuestion()) FinishQuiz();
        MoveToNextQuestion();
        // Runs the countdown once for the new question before the next poll.
        UpdateCountdown(dialX, dialY, dialRadius, gameConfig.timePerQuestion);
    }
}

// The bank is filled in four steps. The optional fields of the first questionCount records are
// emptied before loading, so a question that does not set them keeps them blank. A missing
// question file ends the program. The bank is then shuffled, the observer told, the counters
// reset, and the screen drawn with both counters at "0".
void StartQuiz() {
    // ParseGameConfig has already limited this text to 1 through kMaxQuestions, which is why the
    // driver can read it without checking.
    gameConfig.questionCount = atoi(gameConfig.questionCountText);
    FormatText(scratch.pathBuffer, "%squestions//%s", baseFolder,
             "questions_demo_zorbi.txt");
    for (int n = 0; n < gameConfig.questionCount && n < kBankSize; ++n) {
        QuestionRecord& record = questionBank[n];
        record.resultState = result::NotAnswered;
        record.questionLine[1][0] = record.questionLine[2][0] = 0;
        record.questionImage[0] = record.questionSound[0] = record.questionVideo[0] = 0;
        for (AnswerEntry& answer : record.answer) answer.line[1][0] = answer.image[0] = 0;
    }
    if (!LoadQuestionFile(scratch.pathBuffer))
        FailureScreen("Fichier de questions introuvable !", "Veuillez contacter l'administrateur.",
                      std::string("fichier de questions introuvable : ") + scratch.pathBuffer);
    ShuffleQuestions();
    ShuffleAnswers();
    if (questionsReadyObserver) questionsReadyObserver();

    session.wrongCount = 0;
    session.currentQuestion = 0;
    session.correctCount = 0;
    player.firstSavePending = 1;
    clockState.clockRestartPending = 1;
    clockState.answerTime = -1;
    session.totalTime = 0;

    DrawQuestionScreen(0);
    HideMouse();
    DimText(4);
    SetColor(0);
    CenterTextXY(SX(170), SY(137), "0");
    CenterTextXY(SX(855), SY(137), "0");
    ShowScreen();
    ShowMouse();
    clockState.quizStartTime = ClockSeconds();
}

}  // namespace

void SetQuestionsReadyObserver(std::function<void()> observer) { questionsReadyObserver = std::move(observer); }

// Does nothing for a null stream. It calls fclose once and only reports a failure.
void CloseFileRetry(FILE* stream) {
    if (stream && fclose(stream) != 0) perror("zorbi: closing a file failed");
}

// Spins without sleeping until every mouse button is up.
void WaitMouseRelease() {
    ClearKeyBuf();
    while (GetMouseButton() != 0) {
    }
}

// Wipes the boxes and shows the banner and closing lines. It then hands over to ShowCorrection.
// Because FinishQuiz is declared [[noreturn]], control must not come back from there.
void FinishQuiz() {
    HideMouse();
    RestoreQuestionBox();
    for (int k = 1; k <= 4; ++k) RestoreAnswerBox(k);
    PutImageAdjust(layout.winnerBanner, SX(100), SY(230), SX(780), SY(130));
    DimText(2);
    SetColor(1);
    HideMouse();
    const long double top = GetMaxY() / 2 - 110 * (long double)layout.scaleY;
    CenterTextXY(GetMaxX() / 2, (int)top, "FIN DU ZORBI !");
    CenterTextXY(GetMaxX() / 2, (int)(TextHeight() + top), "Correction de celui-ci dans quelques secondes...");
    ShowScreen();
    ShowMouse();
    ShowCorrection();
}

// Shows two centred lines for three seconds, then throws ProgramExit with status 1. RunZorbi
// catches it, releases everything and prints the reason.
void FailureScreen(const char* firstLine, const char* secondLine, const std::string& reason) {
    Clear();
    DimText(2);
    SetColor(12);
    CenterTextXY(SX(512), SY(350), firstLine);
    CenterTextXY(SX(512), (int)(TextHeight() + 350 * (long double)layout.scaleY), secondLine);
    ShowScreen();
    Delay(3000);
    throw ProgramExit{1, reason};
}

// Start-up order matters. The platform must exist before any screen. The configuration must be
// read before StartQuiz uses questionCount. The name must be asked before the progress file and
// the main frame, which both use it. ProgramExit ends with its status and its reason converted to
// UTF-8. Any other exception is released and rethrown to main, which prints it and returns 1.
int RunZorbi() {
    ResetProgramState();
    try {
        StartPlatform();
        ShowPleaseWait();
        StartupNetworkStep();
        ReadGameConfig();
        BuildBackgroundPieces();
        // Empties the name before AskPlayerName fills it.
        player.lastName[0] = 0;
        AskPlayerName();
        WriteFirstProgress();
        DrawMainFrame();
        StartQuiz();
        QuestionLoop();
        ReleaseEverything();  // Escape: the progress file keeps what the last save wrote
        return 0;
    } catch (const ProgramExit& end) {
        ReleaseEverything();
        if (!end.reason.empty()) {
            char message[1024];
            Latin1ToUtf8(end.reason.c_str(), message, sizeof message);
            fprintf(stderr, "zorbi: %s\n", message);
        }
        return end.status;
    } catch (...) {
        ReleaseEverything();
        throw;
    }
}
