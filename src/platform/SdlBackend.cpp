// Placeholder until the SDL backend lands: the window cannot open.
#include "platform/PlatformImpl.h"
namespace {
// Answers platform calls with fixed results and no side effects, -1 for most actions and 0 for
// state queries, while setters inherited from PlatformImpl still record their values; SdlImpl
// hands out the single shared instance.
class SdlBackend : public platform::PlatformImpl {
public:
    int PlatformInit() override { return -1; }
    int PlatformEnd() override { return 0; }
    int IsWindowActive() override { return 0; }
    int ProcessMessage() override { return -1; }
    int ClearScreen() override { return -1; }
    // Does not call EndInputSample, so bits set through TapButtons stay set across frames here.
    int PresentFrame() override { return -1; }
    int DrawImage(int, int, int, int) override { return -1; }
    int DrawImageStretched(int, int, int, int, int, int) override { return -1; }
    int DrawImageRotated(int, int, double, double, int, int, int) override { return -1; }
    int DrawRectangle(int, int, int, int, unsigned int, int) override { return -1; }
    int DrawPlainText(int, int, const std::string&, unsigned int, unsigned int) override { return -1; }
    int CreateFont(const char*, int, int, int, int) override { return -1; }
    int DeleteFont(int) override { return -1; }
    int DrawTextWithFont(int, int, unsigned int, int, const std::string&) override { return -1; }
    // Handles are never negative, so -1 cannot be mistaken for a loaded image.
    int LoadImageFile(const char*) override { return -1; }
    int LoadImageDivided(const char*, int, int, int, int, int, int*) override { return -1; }
    int DeleteImage(int) override { return -1; }
    // Width and height are left unwritten; callers must check the result before reading them.
    int GetImageSize(int, int*, int*) override { return -1; }
    int LoadSound(const char*, int) override { return -1; }
    int DeleteSound(int) override { return -1; }
    int PlaySoundEffect(int, int, int) override { return -1; }
    int SetSoundVolume(int, int) override { return -1; }
    int PlayMusicFile(const char*, int) override { return -1; }
    int StopMusicFile() override { return -1; }
    int IsMusicPlaying() override { return 0; }
    int IsKeyDown(int) override { return 0; }
    int GetMousePosition(int*, int*) override { return 0; }
    int GetMouseButtons() override { return 0; }
    // The clock stands still, so a loop that waits for ticks to advance would not end.
    int GetTickMs() override { return 0; }
    int WaitMilliseconds(int) override { return -1; }
    int WaitAnyKey() override { return -1; }
    // Answers 0 whatever SetYesNoDefault stored.
    int AskYesNo(const char*, const char*) override { return 0; }
};
}  // namespace
namespace platform {
PlatformImpl& SdlImpl() {
    // Built on the first call and kept until the program exits; callers must not delete it.
    static SdlBackend backend;
    return backend;
}
}  // namespace platform
