// click.h -- what a click on the question screen does: answer, open the question's picture full
// screen, or play its sound or video extract, with the countdown paused meanwhile.
#pragma once

#include <cstdint>
#include <ctime>

struct MediaFlags {
    uint8_t imageShown = 0;   // the current question's picture has been zoomed
    uint8_t soundPlayed = 0;  // its sound extract has been played
    uint8_t videoPlayed = 0;  // its video extract has been played
    time_t pauseStartTime = 0;
};
extern MediaFlags media;

// Result codes of HandleClick.
namespace click {
constexpr uint8_t Corner = 4;  // 0 to 3: answer 1 to 4 chosen
constexpr uint8_t Media = 5;
constexpr uint8_t Outside = 255;
}  // namespace click

uint8_t HandleClick();
void ShowPictureZoom();
// Moves the countdown's reference time forward by the pause that just ended.
void EndClockPause();
// The extension tests: the part of the name from its last ".", compared without case.
bool HasExtension(const char* path, const char* extension);
// A media name from the question file that stays inside its folder.
bool IsSafeMediaName(const char* name);

// The picture fit: the picture's proportions kept, centred on the screen.
struct ZoomPlacement {
    int x, y, width, height;
};
ZoomPlacement FitPicture(int pictureWidth, int pictureHeight);

// Sound and video extracts.
void PlaySoundExtract();
void PlayVideoExtract();
