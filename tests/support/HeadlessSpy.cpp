// The spy behind HeadlessSpy.h: the headless backend's observer for tests.
#include "support/HeadlessSpy.h"

#include <map>
#include <set>
#include <unordered_map>
#include <utility>

namespace {

// Turns the headless backend's callbacks into logs, counts and handle-to-path maps, and answers
// its questions about failures and picture sizes from values a test has set. The constructor
// attaches the object as observer and the destructor detaches it. The functions in namespace
// headless at the end read and change the one instance that Spy() returns, so tests in a process
// share its state until OnReset empties it.
class HeadlessSpy : public platform::HeadlessObserver {
public:
    HeadlessSpy() { headless::SetObserver(this); }
    ~HeadlessSpy() override { headless::SetObserver(nullptr); }
    // A copy would not be the registered observer, yet its destructor would detach the original.
    HeadlessSpy(const HeadlessSpy&) = delete;
    HeadlessSpy& operator=(const HeadlessSpy&) = delete;

    // Riggings go along with the logs, so a test has to set them after the reset. The window setup
    // is not cleared here; it holds whatever OnWindowSetup last delivered.
    void OnReset() override {
        registeredSizes.clear();
        failing.clear();
        initFails = false;
        log.clear();
        soundLog.clear();
        imagePaths.clear();
        soundPaths.clear();
        loadCount = 0;
        waitAnyKeyCount = 0;
        presentCount = 0;
        waitLog.clear();
        offered.clear();
    }
    // Handles die with the platform, so both live counts drop to 0. Logs, counts and riggings stay
    // readable after shutdown.
    void OnPlatformEnd() override {
        imagePaths.clear();
        soundPaths.clear();
    }
    void OnWindowSetup(const platform::WindowSetup& now) override { setup = now; }

    void OnDraw(const DrawCall& call) override { log.push_back(call); }
    void OnPresent() override { presentCount++; }
    void OnWait(int ms) override { waitLog.push_back(ms); }
    void OnWaitAnyKey() override { waitAnyKeyCount++; }
    void OnFileOffered(const char* gamePath) override { offered.push_back(gamePath); }

    // One call is one load, however many handles it yields: a picture cut into 4 adds 4 to
    // LiveImageCount but 1 to LoadCount.
    void OnImagesLoaded(const char* gamePath, const int* handles, int count) override {
        for (int i = 0; i < count; i++) imagePaths[handles[i]] = gamePath;
        loadCount++;
    }
    void OnSoundLoaded(const char* gamePath, int handle) override {
        soundPaths[handle] = gamePath;
        loadCount++;
    }
    // The handle's kind is not given, so both maps are tried; erasing an absent key does nothing.
    void OnReleased(int handle) override {
        imagePaths.erase(handle);
        soundPaths.erase(handle);
    }
    // The path is looked up now, so the entry still names the file after the handle is released.
    void OnSoundPlayed(int sound) override { soundLog.push_back("play " + PathOf(sound)); }
    void OnSoundVolume(int sound, int volume) override {
        soundLog.push_back("volume " + std::to_string(volume) + " " + PathOf(sound));
    }
    void OnMusicPlayed(const char* gamePath) override { soundLog.push_back(std::string("music ") + gamePath); }
    void OnMusicStopped() override { soundLog.push_back("stop"); }

    bool FailsInit() override { return initFails; }
    // Matches the exact string, so a test must spell the path as the backend passes it.
    bool FailsLoad(const char* gamePath) override { return failing.count(gamePath) > 0; }
    bool ImageSizeFor(const char* gamePath, int* w, int* h) override {
        auto it = registeredSizes.find(gamePath);
        if (it == registeredSizes.end()) return false;
        *w = it->second.first;
        *h = it->second.second;
        return true;
    }

    // Images are searched before sounds. An unknown handle gives an empty string, which leaves a
    // log line such as "play " with no path.
    std::string PathOf(int handle) const {
        auto image = imagePaths.find(handle);
        if (image != imagePaths.end()) return image->second;
        auto sound = soundPaths.find(handle);
        if (sound != soundPaths.end()) return sound->second;
        return std::string();
    }

    std::map<std::string, std::pair<int, int>> registeredSizes;
    std::set<std::string> failing;
    bool initFails = false;
    std::vector<DrawCall> log;
    std::vector<std::string> soundLog;
    std::unordered_map<int, std::string> imagePaths;  // live handles only
    std::unordered_map<int, std::string> soundPaths;
    int loadCount = 0;
    int waitAnyKeyCount = 0;
    int presentCount = 0;
    std::vector<int> waitLog;
    std::vector<std::string> offered;
    platform::WindowSetup setup;
};

// Built on the first call, so it is ready even when another file's static initializer gets here
// first.
HeadlessSpy& Spy() {
    static HeadlessSpy spy;
    return spy;
}

// Attached before main, so that a test's first calls are seen.
[[maybe_unused]] const bool kAttached = (Spy(), true);

}  // namespace

namespace headless {

void SetImageSizeForPath(const std::string& gamePath, int w, int h) {
    Spy().registeredSizes[gamePath] = std::make_pair(w, h);
}
// Paths add up over calls; only OnReset removes them.
void FailLoadsOf(const std::string& gamePath) { Spy().failing.insert(gamePath); }
void SetPlatformInitFails(bool fails) { Spy().initFails = fails; }
// This is the live log, not a snapshot: later draws append to it and may invalidate iterators, so
// copy it to compare before and after.
const std::vector<DrawCall>& DrawLog() { return Spy().log; }
void ClearDrawLog() { Spy().log.clear(); }
std::string PathOfHandle(int handle) { return Spy().PathOf(handle); }
const std::vector<std::string>& SoundLog() { return Spy().soundLog; }
void ClearSoundLog() { Spy().soundLog.clear(); }
int LoadCount() { return Spy().loadCount; }
int LiveImageCount() { return static_cast<int>(Spy().imagePaths.size()); }
int LiveSoundCount() { return static_cast<int>(Spy().soundPaths.size()); }
std::string WindowTitle() { return Spy().setup.title; }
int LogFileEnabled() { return Spy().setup.logFile; }
int AlwaysRunFlag() { return Spy().setup.alwaysRun; }
int FileDropEnabled() { return Spy().setup.fileDrop; }
int WaitAnyKeyCount() { return Spy().waitAnyKeyCount; }
int PresentCount() { return Spy().presentCount; }
const std::vector<int>& WaitLog() { return Spy().waitLog; }
const std::vector<std::string>& OfferedFiles() { return Spy().offered; }

}  // namespace headless
