// correction.cpp -- after the quiz, every question again with its expected answer in light green
// and the pupil's wrong choice in light red, one screen per click.
#include "review/correction.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/config.h"
#include "core/layout.h"
#include "core/text_util.h"
#include "core/zorbi.h"
#include "media/click.h"
#include "platform/platform.h"
#include "questions/bank.h"
#include "screen/question_screen.h"

int AnswerColour(const QuestionRecord& record, int k) {
    if (atoi(record.correctAnswer) == k) return 10;
    if (record.resultState == k) return 12;
    return 0;
}

namespace {

// The picture shown for a question. A name starting with "_" whose file is missing falls back to
// the name without its underscores' first cut: "_carte.png" is looked for as "carte.png".
const char* QuestionPicturePath(const char* name) {
    const char* path = PicturePath(name);
    if (name[0] == '_' && ModeAccessFile(path, 0) == 0) {
        const std::string copy(name);
        const size_t start = copy.find_first_not_of('_');
        const std::string firstRun = start == std::string::npos ? "" : copy.substr(start, copy.find('_', start) - start);
        path = firstRun.empty() ? "" : PicturePath(firstRun.c_str());
    }
    return path;
}

void DrawCorrectionScreen() {
    const QuestionRecord& record = questionBank[session.currentQuestion];
    HideMouse();
    PutImageAdjust(Asset(kAssetMainScreen), 0, 0, GetMaxX(), GetMaxY());

    DimText(2);
    SetColor(14);
    FormatText(scratch.textBuffer, "#iCorrection de la question %d#", session.currentQuestion + 1);
    OutCenterTextXY(GetMaxX() / 2, SY(25), scratch.textBuffer);

    SetColor(0);
    const char* const questionLines[3] = {record.questionLine[0], record.questionLine[1], record.questionLine[2]};
    DrawBlockLines(LayOutQuestion(LinesDrawn(questionLines[0], questionLines[1], questionLines[2]), 296), 512,
                   questionLines);

    if (record.questionImage[0]) {
        DrawMediaFramePicture(QuestionPicturePath(record.questionImage));
    }
    if (record.questionSound[0]) DrawMediaFrameAsset(kAssetLoudspeaker);
    if (record.questionVideo[0]) DrawMediaFrameAsset(kAssetFilm);

    for (int k = 0; k < 4; ++k) {
        const AnswerEntry& answer = record.answer[k];
        const bool hasPicture = answer.image[0] != 0;
        if (hasPicture) DrawAnswerPicture(k, PicturePath(answer.image));
        SetColor(AnswerColour(record, k + 1));
        const char* const lines[3] = {answer.line[0], answer.line[1], answer.line[2]};
        DrawBlockLines(LayOutAnswer(LinesDrawn(lines[0], lines[1], lines[2]), hasPicture, lines[0], kAnswerCentreY[k]),
                       hasPicture ? kAnswerCentreXWithPicture[k] : kAnswerCentreX[k], lines);
    }

    session.currentQuestion += 1;

    // Every text from the first legend on is drawn with this attribute (bold), to the credits.
    SetFontAttribute(2);
    SetColor(9);
    DimText(0);
    const int TH = TextHeight();
    CenterTextXY(GetMaxX() / 2, GetMaxY() - (3 * TH) / 2,
                 "En vert, la réponse attendue et en rouge votre réponse si différente de la bonne réponse !");
    SetColor(1);
    CenterTextXY(GetMaxX() / 2, (int)((GetMaxY() - TH / 2) - 7 * (long double)layout.scaleY),
                 "Cliquez pour poursuivre ...");
    ShowScreen();
    ShowMouse();
    WaitClick();
}

}  // namespace

void ShowCorrection() {
    Delay(2000);
    session.currentQuestion = 0;
    while (session.currentQuestion != atoi(gameConfig.questionCountText)) DrawCorrectionScreen();
    ShowFinalResult();
}
