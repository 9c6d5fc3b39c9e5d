#include "scenes/Animation.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/ResourceCache.h"
#include "platform/Platform.h"

namespace {

// Truncation toward zero that stays defined for any double a script can produce.
int TruncToInt(double v) {
    if (std::isnan(v)) return 0;
    if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(v);
}

// Decimal integer as atoi reads it; out-of-range values saturate instead of being undefined.
int ReadInt(const char* text) {
    long v = std::strtol(text, nullptr, 10);
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

// Decimal real as strtod reads it; infinities and NaN would poison every later step, so they read as 0.
double ReadReal(const char* text) {
    double v = std::strtod(text, nullptr);
    return std::isfinite(v) ? v : 0.0;
}

// Fields separated by commas; consecutive commas count as one separator.
std::vector<std::string> SplitFields(const char* args, int maxFields) {
    std::vector<std::string> fields;
    const char* p = args;
    while (*p != '\0' && static_cast<int>(fields.size()) < maxFields) {
        while (*p == ',') ++p;
        if (*p == '\0') break;
        const char* start = p;
        while (*p != '\0' && *p != ',') ++p;
        fields.emplace_back(start, p);
    }
    fields.resize(maxFields);  // missing fields read as empty: 0 for numbers
    return fields;
}

// One line as a text-mode read gives it: at most size - 1 bytes, up to and
// including LF, with CR LF read as LF. 0 at end of file with nothing read.
int ReadTextLine(std::FILE* file, char* buffer, int size) {
    int n = 0;
    while (n < size - 1) {
        int c = std::fgetc(file);
        if (c == EOF) break;
        if (c == '\r') {
            int next = std::fgetc(file);
            if (next == '\n') {
                c = '\n';
            } else if (next != EOF) {
                std::ungetc(next, file);
            }
        }
        buffer[n++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    buffer[n] = '\0';
    return n > 0 ? 1 : 0;
}

}  // namespace

// --- ScriptPicture ----------------------------------------------------------

int ScriptPicture::ApplyNew(NewCommand r, ResourceCache* cache) {
    image = cache != nullptr ? cache->Get(r.picture.c_str(), kImage) : -1;
    id = r.id;
    x = r.x;
    y = r.y;
    transparency = r.transparency;
    colourKey = r.colourKey;
    scale = r.scale;
    angle = r.angle;
    return 1;
}

int ScriptPicture::ApplyMove(MoveCommand r) {
    const int n = r.frames <= 0 ? 1 : r.frames;
    idle = 0;
    targetX = r.x;
    stepX = (targetX - x) / n;
    targetY = r.y;
    stepY = (targetY - y) / n;
    targetTransparency = r.transparency;
    transparencyStep = (targetTransparency - transparency) / n;
    targetScale = r.scale;
    scaleStep = (targetScale - scale) / n;
    angleStep = r.angleStep;
    return 1;
}

int ScriptPicture::Step() {
    Advance();
    framesShown += 1;
    return 1;
}

int ScriptPicture::GetId() const { return TruncToInt(id); }

void ScriptPicture::Render(Canvas& canvas) const {
    // The platform clamps the alpha to 0..255; clamp first so the truncation is defined.
    double alpha = 255.0 - transparency;
    if (!(alpha > -1.0)) alpha = -1.0;
    if (alpha > 256.0) alpha = 256.0;
    canvas.SetBlendMode(1, TruncToInt(alpha));
    canvas.DrawImageRotated(TruncToInt(x), TruncToInt(y), scale, angle, image, colourKey, 0);
    canvas.SetBlendMode(0, 0);
}

namespace {
// A value that has gone past its target in the direction of its step stops at the target.
void StopAtTarget(double& value, double target, double step) {
    if (step == 0.0) return;
    const double s = step > 0.0 ? 1.0 : -1.0;
    if (s * target < s * value) value = target;
}
}  // namespace

int ScriptPicture::Advance() {
    if (idle) return 1;
    x += stepX;
    y += stepY;
    scale += scaleStep;
    transparency += transparencyStep;
    angle += angleStep;
    StopAtTarget(x, targetX, stepX);
    StopAtTarget(y, targetY, stepY);
    StopAtTarget(scale, targetScale, scaleStep);
    StopAtTarget(transparency, targetTransparency, transparencyStep);
    return 1;
}

// --- ScriptText ---------------------------------------------------------------

int ScriptText::ApplyText(TextCommand r) {
    id = r.id;
    x = r.x;
    y = r.y;
    text = r.text;
    framesPerStep = r.framesPerStep <= 0 ? 1 : r.framesPerStep;  // the reveal divides by it
    visibleBytes = 0;
    return 1;
}

int ScriptText::Advance() {
    const long long shown = 2LL * (framesShown / framesPerStep);
    visibleBytes =
        shown > static_cast<long long>(text.size()) ? static_cast<int>(text.size()) : static_cast<int>(shown);
    return 1;
}

void ScriptText::Render(Canvas& canvas) const {
    const std::string visible = text.substr(0, static_cast<size_t>(visibleBytes));
    canvas.DrawPlainText(TruncToInt(x), TruncToInt(y), visible.c_str(), MakeColor(255, 240, 230), 0);
}

// --- Animation ----------------------------------------------------------------

Animation::~Animation() {
    if (scriptFile != nullptr) std::fclose(scriptFile);
    for (auto& object : objects) object.reset();
    objects.clear();
    input.ClearTypedText();
    if (cache != nullptr) cache->ReleaseIdle(1000);
}

int Animation::Open(const char* gamePath) {
    if (scriptFile != nullptr) {
        std::fclose(scriptFile);
        scriptFile = nullptr;
    }
    // Binary, and ReadTextLine does the text-mode line ends, so CR LF scripts read the same everywhere.
    scriptFile = OpenGameFile(gamePath, "rb");
    return scriptFile != nullptr ? 1 : 0;
}

int Animation::Advance() {
    for (auto& object : objects) object->Step();
    lineRead = false;
    if (sleepFrames > 0) return 1;
    if (!ReadLine()) return 0;
    lineRead = true;
    return 1;
}

void Animation::Render(Canvas& canvas) const {
    canvas.ClearScreen();
    for (const auto& object : objects) object->Render(canvas);
}

void Animation::Step() {
    if (sleepFrames > 0)
        sleepFrames -= 1;
    else if (lineRead)
        ExecuteLine();
    lineRead = false;
}

int Animation::Frame(Canvas& canvas) {
    const int running = Advance();
    Render(canvas);
    Step();
    return running;
}

int Animation::StripLine(char* line) {
    char copy[kLineBufferSize];
    std::strncpy(copy, line, kLineBufferSize - 1);
    copy[kLineBufferSize - 1] = '\0';
    int out = 0;
    for (int i = 0; copy[i] != '\0' && copy[i] != '#'; ++i) {
        if (copy[i] == ' ' || copy[i] == '\n') continue;
        line[out++] = copy[i];
    }
    line[out] = '\0';
    return 1;
}

int Animation::ReadLine() {
    // A script that could not be opened has nothing to read: it ends at once.
    if (scriptFile == nullptr) return 0;
    for (;;) {
        if (!ReadTextLine(scriptFile, lineBuffer, kLineBufferSize)) return 0;
        StripLine(lineBuffer);
        if (std::strlen(lineBuffer) > 1) return 1;
    }
}

int Animation::ExecuteLine() {
    const size_t length = std::strlen(lineBuffer);
    const char* p = lineBuffer;
    while (*p == ',') ++p;
    if (*p == '\0') return 1;
    const char* end = std::strchr(p, ',');
    const std::string word = end != nullptr ? std::string(p, end) : std::string(p);
    // The fields start one byte after the command word, counted from the start of the line;
    // a word without a comma has no fields.
    const size_t offset = word.size() + 1;
    const char* args = offset <= length ? lineBuffer + offset : "";

    if (word == "sleep") return DoSleep(args);
    if (word == "new") return DoNew(args);
    if (word == "move") return DoMove(args);
    if (word == "delete") return DoDelete(args);
    if (word == "text") return DoText(args);
    return 1;
}

int Animation::DoNew(const char* args) {
    NewCommand r;
    ParseNew(&r, args);
    auto* picture = new ScriptPicture();
    picture->ApplyNew(r, cache);
    AddObject(picture);
    return 1;
}

int Animation::DoMove(const char* args) {
    MoveCommand r;
    ParseMove(&r, args);
    if (ScriptPicture* object = FindObject(r.id)) object->ApplyMove(r);
    return 1;
}

int Animation::DoDelete(const char* args) {
    RemoveObject(ReadInt(args));
    return 1;
}

int Animation::DoSleep(const char* args) {
    sleepFrames = ReadInt(args);
    return 1;
}

int Animation::DoText(const char* args) {
    TextCommand r;
    ParseText(&r, args);
    auto* text = new ScriptText();
    text->ApplyText(r);
    AddObject(text);
    return 1;
}

int Animation::ParseNew(NewCommand* out, const char* args) {
    const auto f = SplitFields(args, kMaxFields);
    out->id = ReadInt(f[0].c_str());
    out->picture = f[1];
    out->x = ReadInt(f[2].c_str());
    out->y = ReadInt(f[3].c_str());
    out->transparency = ReadInt(f[4].c_str());
    out->scale = ReadReal(f[5].c_str());
    out->angle = ReadReal(f[6].c_str());
    out->colourKey = ReadInt(f[7].c_str());
    return 1;
}

int Animation::ParseMove(MoveCommand* out, const char* args) {
    const auto f = SplitFields(args, kMaxFields);
    out->id = ReadInt(f[0].c_str());
    out->frames = ReadInt(f[1].c_str());
    out->x = ReadInt(f[2].c_str());
    out->y = ReadInt(f[3].c_str());
    out->transparency = ReadInt(f[4].c_str());
    out->scale = ReadReal(f[5].c_str());
    out->angleStep = ReadReal(f[6].c_str());
    return 1;
}

int Animation::ParseText(TextCommand* out, const char* args) {
    const auto f = SplitFields(args, kMaxFields);
    out->id = ReadInt(f[0].c_str());
    out->x = ReadInt(f[1].c_str());
    out->y = ReadInt(f[2].c_str());
    out->text = f[3];
    out->framesPerStep = ReadInt(f[4].c_str());
    return 1;
}

ScriptPicture* Animation::FindObject(int id) {
    for (auto& object : objects) {
        if (object->GetId() == id) return object.get();
    }
    return nullptr;
}

int Animation::AddObject(ScriptPicture* object) {
    std::unique_ptr<ScriptPicture> owned(object);
    const int id = owned->GetId();
    auto it = objects.begin();
    while (it != objects.end() && (*it)->GetId() < id) ++it;
    if (it != objects.end() && (*it)->GetId() == id) it = objects.erase(it);
    objects.insert(it, std::move(owned));
    return 1;
}

int Animation::RemoveObject(int id) {
    for (auto it = objects.begin(); it != objects.end(); ++it) {
        if ((*it)->GetId() == id) {
            objects.erase(it);
            break;
        }
    }
    return 1;
}
