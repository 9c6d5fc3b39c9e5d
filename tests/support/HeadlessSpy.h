// What tests read from the headless backend, and how they rig it: a spy that
// this library attaches to the backend before main runs (as its observer), so
// it sees every call from the first. Tools never link it. headless::Reset
// empties it: logs, counts, registered sizes and failing paths.
#pragma once

#include <string>
#include <vector>

#include "platform/Headless.h"
#include "support/PlatformCalls.h"
#include "platform/HeadlessObserver.h"

namespace headless {

// Riggings. A registered size wins over the picture file's own.
void SetImageSizeForPath(const std::string& gamePath, int w, int h);
// Paths that fail to load (pictures, sounds, music), to test error paths.
void FailLoadsOf(const std::string& gamePath);
void SetPlatformInitFails(bool fails);  // PlatformInit returns -1, as with no display

// Draw log, while the backend's logging is on.
const std::vector<DrawCall>& DrawLog();
void ClearDrawLog();
// Path a live image or sound was loaded from ("" if unknown); sound and music log.
std::string PathOfHandle(int handle);
const std::vector<std::string>& SoundLog();  // "play <path>", "volume <v> <path>", "music <path>", "stop"
void ClearSoundLog();
int LoadCount();       // images and sounds loaded so far
int LiveImageCount();  // image handles not yet released
int LiveSoundCount();

// What the game set up.
std::string WindowTitle();  // cp932, "Zelm" after Reset
int LogFileEnabled();
int AlwaysRunFlag();
int FileDropEnabled();
int WaitAnyKeyCount();                           // WaitAnyKey calls since Reset
int PresentCount();                              // PresentFrame calls since Reset
const std::vector<int>& WaitLog();               // the argument of every WaitMilliseconds call
const std::vector<std::string>& OfferedFiles();  // OfferFileDownload's paths since Reset

}  // namespace headless
