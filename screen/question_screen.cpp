// question_screen.cpp -- draws the question on screen: name line, footer, counters, question,
// media icon with its hint, and the four answers.
#include "screen/question_screen.h"

#include <cstdio>
#include <cstring>

#include "core/config.h"
#include "core/text_util.h"
#include "core/layout.h"
#include "core/zorbi.h"
#include "media/click.h"
#include "platform/platform.h"
#include "player/progress.h"
#include "questions/bank.h"

// The path is built in scratch.textBuffer and that buffer is returned, so it must be used before
// the next FormatText into it. A name that IsSafeMediaName rejects gives the empty string.
const char* PicturePath(const char* name) {
    if (!IsSafeMediaName(name)) return "";
    FormatText(scratch.textBuffer, "%squestions//images//%s", baseFolder, name);
    return scratch.textBuffer;
}

// The first line is not looked at, and an empty second line means one line even when the third
// holds text: ("a", "", "c") draws only "a".
int LinesDrawn(const char*, const char* line1, const char* line2) {
    if (!line1[0]) return 1;
    return line2[0] ? 3 : 2;
}

namespace {

void SetBlockSize(int size) { SetDimText((int)(size * (long double)layout.scaleY)); }

// Positions are in pixels around the scaled centre, with h measured after the size is set. With h
// = 30, three question lines (2/3) are 20 pixels apart and three answer lines (4/5) are 24 apart;
// two lines sit h/2 either side.
BlockLayout Place(int size, int lineCount, int centreY, int threeLineNumerator, int threeLineDenominator) {
    BlockLayout block{size, {0, 0, 0}, lineCount};
    SetBlockSize(size);
    const int c = SY(centreY);
    const int h = TextHeight();
    if (lineCount == 1) {
        block.lineY[0] = c;
    } else if (lineCount == 2) {
        block.lineY[0] = c - h / 2;
        block.lineY[1] = c + h / 2;
    } else {
        const int step = (threeLineNumerator * h) / threeLineDenominator;
        block.lineY[0] = c - step;
        block.lineY[1] = c;
        block.lineY[2] = c + step;
    }
    return block;
}

// Answer k (0-based): its picture frame when it has one, then its lines in `textColour`.
void DrawAnswer(int k, int textColour) {
    // The record is read at session.currentQuestion, so that index must be set before drawing.
    const AnswerEntry& answer = questionBank[session.currentQuestion].answer[k];
    const bool hasPicture = answer.image[0] != 0;
    if (hasPicture) DrawAnswerPicture(k, PicturePath(answer.image));
    SetColor(textColour);
    const char* const lines[3] = {answer.line[0], answer.line[1], answer.line[2]};
    BlockLayout block = LayOutAnswer(LinesDrawn(lines[0], lines[1], lines[2]), hasPicture, lines[0], kAnswerCentreY[k]);
    DrawBlockLines(block, hasPicture ? kAnswerCentreXWithPicture[k] : kAnswerCentreX[k], lines);
}

// The wait until every mouse button is up keeps the click that chose an answer from being taken
// again by the next wait.
void CloseDrawing() {
    ShowScreen();
    ClearKeyBuf();
    while (GetMouseButton() != 0) {
    }
    ShowMouse();
}

}  // namespace

BlockLayout LayOutQuestion(int lineCount, int centreY) {
    return Place(lineCount == 1 ? 30 : 28, lineCount, centreY, 2, 3);
}

// A one-line answer of 30 characters beside a picture drops from size 28 to 25; answers of two or
// three lines are always size 25.
BlockLayout LayOutAnswer(int lineCount, bool hasPicture, const char* line0, int centreY) {
    int size = lineCount == 1 ? 28 : 25;
    // Beside a picture there is room for about 22 characters at the larger size.
    if (lineCount == 1 && hasPicture && strlen(line0) > 22) size = 25;
    return Place(size, lineCount, centreY, 4, 5);
}

// centreX is a design coordinate that is scaled here, while lineY already holds pixels from Place.
void DrawBlockLines(const BlockLayout& block, int centreX, const char* const lines[3]) {
    for (int i = 0; i < block.lineCount; ++i) OutCenterTextXY(SX(centreX), block.lineY[i], lines[i]);
}

// The frame is filled white before the icon and outlined in black after it, so the border stays on
// top of the image's edges; the picture variant does the same at the same spot.
void DrawMediaFrameAsset(int assetIndex) {
    SetColor(15);
    DrawRectFill(SX(800), SY(235), SX(920), SY(355));
    PutImageAdjust(Asset(assetIndex), SX(800), SY(235), SX(120), SY(120));
    SetColor(0);
    DrawRectangle(SX(800), SY(235), SX(920), SY(355));
}

void DrawMediaFramePicture(const char* path) {
    SetColor(15);
    DrawRectFill(SX(800), SY(235), SX(920), SY(355));
    ShowPictureAdjust(path, SX(800), SY(235), SX(120), SY(120));
    SetColor(0);
    DrawRectangle(SX(800), SY(235), SX(920), SY(355));
}

// Answer pictures get a 60 by 60 frame at the answer's own design position.
void DrawAnswerPicture(int k, const char* path) {
    const int x = kAnswerPictureX[k], y = kAnswerPictureY[k];
    SetColor(15);
    DrawRectFill(SX(x), SY(y), SX(x + 60), SY(y + 60));
    ShowPictureAdjust(path, SX(x), SY(y), SX(60), SY(60));
    SetColor(0);
    DrawRectangle(SX(x), SY(y), SX(x + 60), SY(y + 60));
}

void DrawQuestionScreen(uint8_t chosenAnswer) {
    SetUFormat("ASC8");
    HideMouse();
    // A chosen answer 1 to 4 is redrawn alone in colour 9 over the screen already shown; any other
    // non-zero value only refreshes the screen; 0 draws the whole screen.
    if (chosenAnswer >= 1 && chosenAnswer <= 4) {
        DrawAnswer(chosenAnswer - 1, 9);
        CloseDrawing();
        return;
    }
    if (chosenAnswer != 0) {
        CloseDrawing();
        return;
    }

    const QuestionRecord& record = questionBank[session.currentQuestion];
    PutImageAdjust(layout.backgroundBitmap, 0, 0, GetMaxX(), GetMaxY());

    SetColor(14);
    DimText(3);
    FormatText(scratch.textBuffer, "%s %s", player.displayLastName, player.displayFirstName);
    // TextXY takes the left edge, so the name line is centred by subtracting half its measured
    // width.
    TextXY(GetMaxX() / 2 - OutTextLength(scratch.textBuffer) / 2, 5, scratch.textBuffer);

    SetColor(0);
    DimText(1);
    DrawFooter();
    DimText(3);
    SetColor(0);
    TextXY((int)(GetMaxX() - 40 * (long double)layout.scaleX), (int)(GetMaxY() - 50 * (long double)layout.scaleY), "@");

    DimText(4);
    SetColor(0);
    CenterTextXY(SX(170), SY(137), NbToTxt(session.correctCount));
    CenterTextXY(SX(855), SY(137), NbToTxt(session.wrongCount));

    SetColor(0);
    const char* const questionLines[3] = {record.questionLine[0], record.questionLine[1], record.questionLine[2]};
    BlockLayout block = LayOutQuestion(LinesDrawn(questionLines[0], questionLines[1], questionLines[2]), 296);
    DrawBlockLines(block, 512, questionLines);

    if (record.questionImage[0]) {
        DrawMediaFramePicture(PicturePath(record.questionImage));
        // A picture whose name starts with "_" gets no hint and leaves media.imageShown as it was.
        if (record.questionImage[0] != '_') {
            media.imageShown = 0;
            DimText(0);
            SetColor(0);
            CenterTextXY(SX(512), SY(350), "Cliquez sur l'image pour l'observer en plein écran !");
        }
    }
    if (record.questionSound[0]) {
        media.soundPlayed = 0;
        DrawMediaFrameAsset(kAssetLoudspeaker);
        DimText(0);
        SetColor(0);
        // The image, sound and video hints are all written at the same spot, y 350.
        CenterTextXY(SX(512), SY(350), "Cliquez sur le haut-parleur pour écouter l'extrait sonore !");
    }
    if (record.questionVideo[0]) {
        media.videoPlayed = 0;
        DrawMediaFrameAsset(kAssetFilm);
        DimText(0);
        SetColor(0);
        CenterTextXY(SX(512), SY(350), "Cliquez sur le film pour regarder l'extrait vidéo !");
    }

    // Every answer starts in black; a later call with a chosen answer repaints only that one.
    for (int k = 0; k < 4; ++k) DrawAnswer(k, 0);
    CloseDrawing();
}
