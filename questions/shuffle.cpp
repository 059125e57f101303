// shuffle.cpp -- a new order of the questions and of each question's answers at every run.
#include <cstdlib>
#include <cstring>
#include <utility>

#include "core/config.h"
#include "core/text_util.h"
#include "platform/platform.h"
#include "questions/bank.h"

void SwapText(char* a, char* b) {
    char swap[256];
    CopyText(swap, a);
    size_t length = strnlen(b, 255);
    memmove(a, b, length);
    a[length] = 0;
    length = strlen(swap);
    memcpy(b, swap, length + 1);
}

namespace {

void SwapRecords(QuestionRecord& a, QuestionRecord& b) {
    for (int i = 0; i < 3; ++i) SwapText(a.questionLine[i], b.questionLine[i]);
    for (int k = 0; k < 4; ++k) {
        for (int i = 0; i < 3; ++i) SwapText(a.answer[k].line[i], b.answer[k].line[i]);
        SwapText(a.answer[k].image, b.answer[k].image);
    }
    SwapText(a.correctAnswer, b.correctAnswer);
    SwapText(a.questionImage, b.questionImage);
    SwapText(a.questionSound, b.questionSound);
    SwapText(a.questionVideo, b.questionVideo);
    // resultState stays with its place: every one is still 0 when the questions are shuffled.
}

}  // namespace

void ShuffleQuestions(const RandomDraw& draw) {
    const int count = gameConfig.questionCount;
    // With a single question there is no second record to exchange it with.
    if (count <= 1) return;
    for (int exchanges = 0; exchanges < 4 * count; ++exchanges) {
        int a = draw(count);
        int b = draw(count);
        while (b == a) b = draw(count);
        SwapRecords(questionBank[a], questionBank[b]);
    }
}

void ShuffleAnswers(const RandomDraw& draw) {
    for (int n = 0; n < gameConfig.questionCount && n < kBankSize; ++n) {
        QuestionRecord& record = questionBank[n];
        int order[4] = {1, 2, 3, 4};  // entry k names the old answer that becomes answer k
        for (int exchange = 0; exchange < 10; ++exchange) {
            int i = draw(4);
            int j = draw(4);
            std::swap(order[i], order[j]);
        }
        AnswerEntry before[4];
        memcpy(before, record.answer, sizeof before);
        for (int k = 0; k < 4; ++k)
            if (order[k] != k + 1) record.answer[k] = before[order[k] - 1];
        int expected = atoi(record.correctAnswer);
        for (int k = 0; k < 4; ++k)
            if (order[k] == expected) {
                record.correctAnswer[0] = (char)('1' + k);
                record.correctAnswer[1] = 0;
                break;
            }
    }
}
