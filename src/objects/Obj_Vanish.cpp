/*
 * Shows a chain counter, score numbers, a dropping block and shrinking particles. The per-frame
 * step of each records what to draw and then calls Move, so the picture shows the position before
 * that move and drawing changes no state. Particles return their record as a Pose instead of
 * keeping it. The pool owns its particles and lends them out in turn.
 */
#include "objects/Obj_Vanish.h"

#include <charconv>

#include "core/RunState.h"
#include "platform/Platform.h"

namespace {

constexpr int kLargeDigits = 1;
constexpr int kLingerFrames = 40;
constexpr int kBlockImageCount = 13;

}  // namespace

// Both edges are worked out from the centre and truncated: x 100, width 32 and scale 0.6 give 90
// to 109.
int DrawImageScaledCentered(Canvas& canvas, int x, int y, double scale, int image, int transparent) {
    int w = 0, h = 0;
    canvas.GetImageSize(image, &w, &h);
    return canvas.DrawImageStretched((int)(x - w * scale / 2), (int)(y - h * scale / 2), (int)(x + w * scale / 2),
                                     (int)(y + h * scale / 2), image, transparent);
}

// --- chain counter ----------------------------------------------------------

int ChainCounter::Init(int x, int y, int chain) {
    shownChain = chain;
    this->x = x;
    this->y = y;
    vy = 0;
    life = 1;
    lifeFrozen = 1;
    scale = 1.0;
    visible = 0;
    linger = 0;
    return 1;
}

// Called every frame with the current chain. When c drops to 0, shownChain keeps the old number so
// it can linger: a count of 40 starts falling in the same call, and the 40th call with 0 hides it.
int ChainCounter::ShowChain(int c) {
    if (c != shownChain) {
        if (c != 0) {
            visible = 1;
            shownChain = c;
            scale = 3.0;
        } else if (linger == 0) {
            // Only an empty count is refilled: a chain that started while the
            // last one lingered hides when the left-over count runs out.
            linger = kLingerFrames;
        }
    }
    if (c == 0 && linger > 0 && visible == 1) linger -= 1;
    if (c == 0 && linger <= 0 && visible == 1) visible = 0;

    shown.visible = visible;
    if (visible) {
        // Every frame: to_chars rather than printf.
        int length = (int)(std::to_chars(shown.text, shown.text + sizeof shown.text - 1, shownChain).ptr - shown.text);
        shown.text[length] = '\0';
        // The number stays anchored near its right side as it pops and shrinks.
        int dx = (int)(15.0 * scale * length / 2.0 + (scale - 1.0) * 40.0);
        // For two digits dx falls from 125 at scale 3.0 to 15 at scale 1.0, and dy from 45 to 15.
        int dy = (int)(30.0 * scale / 2.0);
        shown.x = (int)x - dx;
        shown.y = (int)y - dy;
        shown.scale = scale;
        shown.labelX = (int)x + 14;
        shown.labelY = (int)y + 50;
    }

    // Runs after the snapshot, so a new number is first drawn at 3.0. It then settles at 1.0 in
    // about ten calls; once the chain is over it shrinks towards 0 while the label keeps its size.
    double minScale = c > 0 ? 1.0 : 0.0;
    double step = c > 0 ? 0.2 : 0.05;
    if (minScale < scale) {
        scale -= step;
        if (scale < minScale) scale = minScale;
    }
    Move();
    return 1;
}

void ChainCounter::Render(Canvas& canvas) const {
    if (!shown.visible) return;
    run->pictures.DrawNumber(canvas, shown.x, shown.y, shown.text, kLargeDigits, shown.scale);
    canvas.DrawImage(shown.labelX, shown.labelY, run->pictures.rankChainImage, 1);
}

// --- score popup and dropping block ---------------------------------------

int ScorePopup::Init(int x, int y, int value) {
    this->value = value;
    this->x = x;
    this->y = y;
    vy = -1.0;
    life = 25;
    return 1;
}

int ScorePopup::Update() {
    shownX = (int)x;
    shownY = (int)y;
    shown = true;
    Move();
    return 1;
}

void ScorePopup::Render(Canvas& canvas) const {
    if (!shown) return;
    // An int needs at most 11 characters with its sign, so the number and its terminator fit.
    char text[16];
    *std::to_chars(text, text + sizeof text - 1, value).ptr = '\0';
    canvas.DrawPlainText(shownX, shownY, text, MakeColor(255, 175, 60), 0);
}

int BlockSprite::Init(int x, int y, int blockIndex) {
    this->blockIndex = blockIndex;
    this->x = x;
    this->y = y;
    vx = 0;
    vy = 1.0;
    ax = 0;
    ay = 0.05;
    return 1;
}

int BlockSprite::Update() {
    shownX = (int)x;
    shownY = (int)y;
    shown = true;
    Move();
    return 1;
}

void BlockSprite::Render(Canvas& canvas) const {
    if (!shown) return;
    // An index outside 0 to 12 gives -1 instead of reading beyond blockImages.
    int picture = blockIndex >= 0 && blockIndex < kBlockImageCount ? run->pictures.blockImages[blockIndex] : -1;
    canvas.DrawImage(shownX, shownY, picture, 1);
}

// --- vanish particles -------------------------------------------------------

// Two random draws, horizontal then vertical; replays depend on the order.
int VanishParticle::Init(Random& random, int x, int y, int image) {
    particleImage = image;
    this->x = x;
    this->y = y;
    vx = random.RandomInt(6) - 3;
    vy = random.RandomInt(6) - 3;
    // A constant pull against the start direction: it stops after 50 frames.
    ax = -1.0 * vx * 0.02;
    ay = -1.0 * vy * 0.02;
    life = 60;
    return 1;
}

VanishParticle::Pose VanishParticle::Advance() {
    // The size follows the remaining life: Init's 60 starts the particle at scale 0.6.
    double s = life * 1.0 / 100.0;
    if (s > 1.0) s = 1.0;
    const Pose pose{(int)x, (int)y, s, particleImage};
    Move();
    return pose;
}

void VanishParticle::Render(Canvas& canvas, const Pose& pose) {
    DrawImageScaledCentered(canvas, pose.x, pose.y, pose.scale, pose.image, 1);
}

ParticlePool::~ParticlePool() { Destroy(); }

void ParticlePool::Create(RunState& run, uint32_t count) {
    Destroy();  // nothing is left when the last scene cleaned up
    particles.resize(count);
    for (std::unique_ptr<VanishParticle>& p : particles) p = std::make_unique<VanishParticle>(run);
}

// Hands out particles in a ring, so one still in use is taken over once the ring comes round. next
// is not reset by Create or Destroy; the remainder keeps it within the current size. The result is
// null for an empty pool and also after Destroy, which empties the slots but keeps their number.
VanishParticle* ParticlePool::Next() {
    if (particles.empty()) return nullptr;
    next += 1;
    return particles[next % particles.size()].get();
}

void ParticlePool::Destroy() {
    for (std::unique_ptr<VanishParticle>& p : particles) p.reset();
}
