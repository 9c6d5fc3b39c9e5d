// Plays a story or epilogue script through the game's own reader, without a
// window, and prints what it shows, for the catalogue checks (tools/po.py):
//   objects FRAME ID:KIND ...       the live objects, whenever they change (KIND p picture, t text)
//   text FRAME ID X Y WORDS         a text as the reader took it, in UTF-8
//   gone FRAME ID TYPED/BYTES READ  a text going: bytes typed out of all, frames it stood whole
//   end FRAMES                      the frame on which the script ended
#include <cstdio>
#include <map>
#include <string>

#include "platform/Headless.h"
#include "platform/Platform.h"
#include "scenes/Animation.h"

namespace {

struct Shown {
    std::string text;
    int id = 0;
    int visible = 0;
    int wholeSince = -1;
};

// The bytes a translated script carries for a space and a comma.
std::string Words(const OsServices& os, const std::string& cp932) {
    std::string utf8 = os.Cp932ToUtf8(cp932);
    for (char& c : utf8) c = c == '\t' ? ' ' : c == '\x1f' ? ',' : c;
    return utf8;
}

void Gone(int frame, const Shown& s) {
    const int read = s.wholeSince < 0 ? -1 : frame - s.wholeSince;
    std::printf("gone %d %d %d/%zu %d\n", frame, s.id, s.visible, s.text.size(), read);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: zelm-scriptcheck SCRIPT\n");
        return 2;
    }
    HeadlessPlatform headless;
    Platform& platform = headless.GetPlatform();
    Animation script(platform);
    if (!script.Open(platform.GameFiles(), argv[1])) {
        std::fprintf(stderr, "zelm-scriptcheck: cannot open %s\n", argv[1]);
        return 2;
    }
    std::map<const ScriptText*, Shown> texts;
    std::string lastObjects;
    int frame = 0;
    // A script that never ends is a fault too; an hour of frames is far beyond any story.
    for (; frame < 144000; ++frame) {
        const int running = script.Frame(platform);
        std::string objects;
        std::map<const ScriptText*, Shown> now;
        for (const auto& object : script.Objects()) {
            auto* text = dynamic_cast<const ScriptText*>(object.get());
            objects += " " + std::to_string(object->GetId()) + (text ? ":t" : ":p");
            if (!text) continue;
            auto was = texts.find(text);
            Shown s = was != texts.end() && was->second.text == text->text ? was->second : Shown{};
            if (s.text.empty() && s.id == 0) {
                s.text = text->text;
                s.id = object->GetId();
                std::printf("text %d %d %d %d %s\n", frame, s.id, static_cast<int>(text->x), static_cast<int>(text->y),
                            Words(headless.GetPlatform().System(), text->text).c_str());
            }
            s.visible = text->visibleBytes;
            if (s.wholeSince < 0 && s.visible == static_cast<int>(s.text.size())) s.wholeSince = frame;
            now[text] = s;
        }
        for (const auto& [text, s] : texts)
            if (!now.count(text) || now[text].text != s.text) Gone(frame, s);
        texts = std::move(now);
        if (objects != lastObjects) std::printf("objects %d%s\n", frame, objects.c_str());
        lastObjects = objects;
        if (!running) break;
    }
    for (const auto& [text, s] : texts) Gone(frame, s);
    std::printf("end %d\n", frame);
    return 0;
}
