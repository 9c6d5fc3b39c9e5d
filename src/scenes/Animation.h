// Animation scripts: a text file of drawing commands, one command per frame.
// Pictures appear, glide, scale, fade and turn; texts type themselves out.
#pragma once

class Canvas;
class Input;

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

class ResourceCache;

struct NewCommand {
    int id = 0;
    std::string picture;
    int x = 0;
    int y = 0;
    int transparency = 0;
    double scale = 0.0;
    double angle = 0.0;
    int colourKey = 0;
};

struct MoveCommand {
    int id = 0;
    int frames = 0;
    int x = 0;
    int y = 0;
    int transparency = 0;
    double scale = 0.0;
    double angleStep = 0.0;
};

struct TextCommand {
    int id = 0;
    int x = 0;
    int y = 0;
    std::string text;
    int framesPerStep = 0;
};

// One picture on the screen, centred on (x, y).
class ScriptPicture {
public:
    virtual ~ScriptPicture() = default;
    int ApplyNew(NewCommand r, ResourceCache* cache);
    int ApplyMove(MoveCommand r);
    // One frame: moved, then counted as shown.
    int Step();
    int GetId() const;
    virtual void Render(Canvas& canvas) const;
    virtual int Advance();

    double id = 0.0;
    double x = 0.0;
    double y = 0.0;
    double targetX = 0.0;
    double targetY = 0.0;
    double stepX = 0.0;
    double stepY = 0.0;
    int framesShown = 0;
    double scale = 1.0;
    double targetScale = 1.0;
    double scaleStep = 0.0;
    double transparency = 0.0;
    double targetTransparency = 0.0;
    double transparencyStep = 0.0;
    double angle = 0.0;
    double angleStep = 0.0;
    int colourKey = 0;
    int image = -1;
    int idle = 1;  // stands still until its first move
};

// One line of text, top-left at (x, y), revealed two bytes a step. It never moves.
class ScriptText : public ScriptPicture {
public:
    void Render(Canvas& canvas) const override;
    int Advance() override;
    int ApplyText(TextCommand r);

    std::string text;
    int framesPerStep = 1;
    int visibleBytes = 0;
};

class Animation {
public:
    // Pictures come from cache (none: scripts run without pictures); the
    // text typed meanwhile is dropped from input at the end.
    explicit Animation(Input& input, ResourceCache* cache = nullptr) : input(input), cache(cache) {}
    Animation(const Animation&) = delete;
    Animation& operator=(const Animation&) = delete;
    ~Animation();

    int Open(const char* gamePath);
    // A frame in three steps: Advance moves the pictures and reads the next
    // command (1 while the script runs, 0 once it has ended), Render draws
    // them, Step carries out the command, which the frame's picture does not
    // show yet.
    int Advance();
    void Render(Canvas& canvas) const;
    void Step();
    // The three in a row: 1 while the script runs, 0 once it has ended.
    int Frame(Canvas& canvas);
    int StripLine(char* line);
    int ReadLine();
    int ExecuteLine();
    int DoNew(const char* args);
    int DoMove(const char* args);
    int DoDelete(const char* args);
    int DoSleep(const char* args);
    int DoText(const char* args);
    int ParseNew(NewCommand* out, const char* args);
    int ParseMove(MoveCommand* out, const char* args);
    int ParseText(TextCommand* out, const char* args);
    ScriptPicture* FindObject(int id);
    int AddObject(ScriptPicture* object);
    int RemoveObject(int id);

    // For tests: the live objects in drawing order, and the wait left.
    const std::vector<std::unique_ptr<ScriptPicture>>& Objects() const { return objects; }
    int SleepFrames() const { return sleepFrames; }

    static constexpr int kLineBufferSize = 1024;
    static constexpr int kMaxFields = 10;

private:
    Input& input;
    ResourceCache* cache;
    int sleepFrames = 0;
    bool lineRead = false;                                // Advance read a command for Step
    std::vector<std::unique_ptr<ScriptPicture>> objects;  // sorted by id, ids unique
    std::FILE* scriptFile = nullptr;
    char lineBuffer[kLineBufferSize] = {};
};
