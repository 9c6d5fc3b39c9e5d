/*
 * Turns a final score and the saved progress into an ending kind, picture and tune, shows them
 * with the score, then hands over to an epilogue or the title. ChooseEnding must run before the
 * first frame, directly or through Initialize, because it sets up the font, label, prompt and held
 * picture that Render and Update rely on. Update decides when the scene may leave and prepares the
 * board text and prompt state; Render only draws what those two left in the fields.
 */
#include "scenes/Scene_Ending.h"

#include "core/FinishedGame.h"
#include "core/RunState.h"
#include "core/InputState.h"
#include "core/ResourceCache.h"
#include "core/SaveData.h"
#include "platform/Keys.h"
#include "platform/Language.h"
#include "platform/Platform.h"
#include "core/SceneFactory.h"
#include "objects/Obj_Prompt.h"

namespace {
constexpr int kClickAfterFrames = 30;       // clicks count from the 32nd frame on
constexpr int kFirstEndingOneFrames = 350;  // the first ending of kind 1 waits, clicks ignored
}  // namespace

// For kinds 2 and 3 endingOneSeen outranks specialGamePlayed, so with both set kind 2 gives e2c.
// Kind 4, like any unlisted kind, has no c picture and falls back to the a one once endingOneSeen
// is set.
const char* EndingPictureOf(int kind, int specialGamePlayed, int endingOneSeen) {
    switch (kind) {
        case 0:
            return "e0a.dat";
        case 1:
            return "e1a.dat";
        case 2:
            return endingOneSeen ? "e2c.dat" : specialGamePlayed ? "e2b.dat" : "e2a.dat";
        case 3:
            return endingOneSeen ? "e3c.dat" : specialGamePlayed ? "e3b.dat" : "e3a.dat";
        default:
            return (specialGamePlayed && !endingOneSeen) ? "e4b.dat" : "e4a.dat";
    }
}

// The first ending of kind 1 outranks the count. Otherwise only the listed counts have a script: 4
// games give e02, while 3 give null, which sends Update straight to the title.
const char* EpilogueOf(int gamesPlayed, int firstEndingOne) {
    if (firstEndingOne) return "dat\\e10.dat";
    switch (gamesPlayed) {
        case 2:
            return "dat\\e01.dat";
        case 4:
            return "dat\\e02.dat";
        case 5:
            return "dat\\e03.dat";
        case 7:
            return "dat\\e04.dat";
        case 9:
            return "dat\\e05.dat";
        case 11:
            return "dat\\e06.dat";
        default:
            return nullptr;
    }
}

std::string EndingMusicPath(const char* tune, int midi) {
    return std::string("bgm\\") + tune + (midi ? ".mid" : ".mp3");
}

EndingScene::EndingScene(RunState& run) : Scene(run) {}

EndingScene::~EndingScene() {
    run->platform->DeleteFont(scoreFont);
    if (endingPictureName && run->cache) run->cache->Unhold(endingPictureName, kImage);
}

int EndingScene::Initialize() {
    ChooseEnding(0);
    return 1;
}

int EndingScene::ChooseEnding(int score) {
    const SaveData& save = *run->saveData;
    finalScore = score;
    Platform& platform = *run->platform;
    platform.DeleteFont(scoreFont);  // a second choice must not leak the first font
    scoreFont = platform.CreateFontToHandle(nullptr, 14, 2, 0, -1, -1, 0, -1, -1);
    if (!prompt) prompt = std::make_unique<NextPrompt>(platform);
    // TRANSLATORS: the label before the final score under the ending picture; fits in 64 pixels as measured (drawn at 14)
    scoreLabel = run->platform->GameLanguage().Tr("スコア");

    // The tests run in order, so kinds 1 and 0 both need 50000 points, a special game played and
    // at least 14 games. For example, 60000 points after 13 games is still kind 2. A score of
    // 200000 gives kind 0 only if endingOneSeen was already set; otherwise it gives kind 1.
    if (score < 10000) {
        endingKind = 4;
    } else if (score < 25000) {
        endingKind = 3;
    } else if (score < 50000 || save.specialGamePlayed == 0 || save.gamesPlayed <= 13) {
        endingKind = 2;
    } else if (score >= 200000 && save.endingOneSeen) {
        endingKind = 0;
    } else {
        endingKind = 1;
    }
    // Held: the title that follows releases idle pictures in the frame that
    // still shows this one.
    if (endingPictureName) run->cache->Unhold(endingPictureName, kImage);
    // The old name has to be unheld before this overwrites it, as the destructor unholds only the
    // name kept last.
    endingPictureName = EndingPictureOf(endingKind, save.specialGamePlayed, save.endingOneSeen);
    endingPicture = run->cache->Hold(endingPictureName, kImage);

    if (endingKind == 0) {
        platform.PlayMusicFile(EndingMusicPath("tam-y19", run->flags.useMidi).c_str(), 3);
    } else if (endingKind == 1 && run->saveData->endingOneSeen == 0) {
        run->saveData->endingOneSeen = 1;
        firstEndingOne = 1;
        platform.PlayMusicFile(EndingMusicPath("tam-y19", run->flags.useMidi).c_str(), 3);
    } else {
        platform.PlayMusicFile(EndingMusicPath("tamhe08", run->flags.useMidi).c_str(), 3);
    }
    return 1;
}

void EndingScene::Render(Canvas& canvas) const {
    canvas.SetSamplingMode(0);
    canvas.DrawRectangle(0, 0, 640, 480, MakeColor(0, 0, 0), 1);
    int w = 0;
    int h = 0;
    canvas.GetImageSize(endingPicture, &w, &h);
    canvas.DrawImage((640 - w) / 2, (480 - h) / 2, endingPicture, 0);
    canvas.DrawFormattedTextWithFont(460, 400, MakeColor(255, 255, 255), scoreFont, "%08d", finalScore);
    // Right-aligns the label so that it ends at 452, 8 pixels before the digits: a width of 60
    // starts it at 392.
    const int labelWidth = canvas.GetTextWidth(scoreLabel.c_str(), scoreFont);
    canvas.DrawTextWithFont(452 - labelWidth, 400, scoreLabel.c_str(), MakeColor(255, 255, 255), scoreFont, 0);
    if (!boardText.empty()) canvas.DrawTextWithFont(84, 400, boardText.c_str(), MakeColor(255, 255, 255), scoreFont, 0);
    // Update has already counted this frame, so the prompt's first frame is passed as 0.
    if (promptShown && prompt) prompt->Render(canvas, promptFrames - 1, run->flags.gentleEffects);
}

int EndingScene::Update() {
    // The board's answer to the game just ended may come while this shows.
    const BoardAnswer& answer = run->Memory<BoardAnswer>();
    boardText = answer.state == BoardAnswer::Sending ? run->platform->GameLanguage().Tr("スコアボードに送っています…")
                : answer.state == BoardAnswer::Answered ? answer.line
                                                        : std::string();
    const bool takesClick = nextScene == nullptr && firstEndingOne == 0 && frameCount > kClickAfterFrames;
    // The first ending of kind 1 leaves by itself once its wait is over; the others need a click.
    // Both require that no successor is set, so the scene hands over only once.
    const bool leave = (takesClick && run->input->leftPressed) ||
                       (nextScene == nullptr && firstEndingOne == 1 && frameCount > kFirstEndingOneFrames);
    promptShown = takesClick && !leave;
    if (promptShown) ++promptFrames;
    if (leave) {
        const int games = run->saveData->gamesPlayed;
        const char* epilogue = EpilogueOf(games, firstEndingOne);
        if (epilogue == nullptr) {
            HandOver(SceneId::Title);
            return 1;
        }
        // After the first ending of kind 1 neither branch runs, so its tune is left playing into
        // the epilogue.
        if (games == 11) {
            run->platform->StopMusicFile();  // the sixth epilogue runs in silence
        } else if (!firstEndingOne) {
            run->platform->PlayMusicFile(EndingMusicPath("tamsu01", run->flags.useMidi).c_str(), 3);
        }
        SceneArgs args;
        args.script = epilogue;
        HandOver(SceneId::Story, args);
    }
    // Counted at the end, so the first update sees 0 and the 32nd sees 31, the first value past
    // kClickAfterFrames.
    frameCount += 1;
    return 1;
}
