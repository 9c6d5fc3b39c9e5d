// The play scene's effects: the chain counter, the rising score text, blocks
// dropping out of the field, and the particles of vanishing blocks with the
// run's pool that recycles them.
#pragma once

class Canvas;
class Random;

#include <cstdint>
#include <memory>
#include <vector>

#include "objects/Sprite.h"

// The big chain number beside the field and its label. The play scene gives
// it its chain count every frame through ShowChain.
class ChainCounter : public Sprite {
public:
    using Sprite::Sprite;
    int Init(int x, int y, int chain);
    int ShowChain(int chain);
    void Render(Canvas& canvas) const override;

    int shownChain = 0;
    double scale = 1.0;
    int visible = 0;
    int linger = 0;  // frames left before the display hides after a chain

private:
    struct Shown {
        int visible = 0;
        char text[16] = {};
        int x = 0;
        int y = 0;
        double scale = 1.0;
        int labelX = 0;
        int labelY = 0;
    } shown;
};

// The points of one chain step, rising one pixel per frame for 25 frames.
class ScorePopup : public Sprite {
public:
    using Sprite::Sprite;
    int Update() override;
    void Render(Canvas& canvas) const override;
    int Init(int x, int y, int value);

    int value = 0;

private:
    int shownX = 0;
    int shownY = 0;
    bool shown = false;
};

// A block dropping out of the field under gravity; lives 100 frames.
class BlockSprite : public Sprite {
public:
    using Sprite::Sprite;
    int Update() override;
    void Render(Canvas& canvas) const override;
    int Init(int x, int y, int blockIndex);

    int blockIndex = 0;  // into blockImages

private:
    int shownX = 0;
    int shownY = 0;
    bool shown = false;
};

// A small picture that flies out from a vanishing block and shrinks away in
// 60 frames. Its position is its centre.
// The play scene keeps the pose of each link of its particle list: a
// particle linked twice moves twice a frame and shows at both places.
class VanishParticle : public Sprite {
public:
    using Sprite::Sprite;
    struct Pose {
        int x = 0;
        int y = 0;
        double scale = 0;
        int image = -1;
    };
    // Moves the particle; returns where it showed before the move.
    Pose Advance();
    static void Render(Canvas& canvas, const Pose& pose);
    // Its start direction drawn from random.
    int Init(Random& random, int x, int y, int image);

    int particleImage = -1;
};

// Draws image scaled about (x, y); returns what DrawImageStretched returns.
int DrawImageScaledCentered(Canvas& canvas, int x, int y, double scale, int image, int transparent);

// The particle pool, a memory of the run: particles are handed out in a
// ring, and the counter is never reset, so a new game goes on where the last
// one stopped.
class ParticlePool {
public:
    ParticlePool() = default;
    ~ParticlePool();
    ParticlePool(const ParticlePool&) = delete;
    ParticlePool& operator=(const ParticlePool&) = delete;

    void Create(RunState& run, uint32_t count);
    VanishParticle* Next();  // null only when no pool exists
    // The ring keeps its size; its entries are replaced by the next Create.
    void Destroy();

    std::vector<std::unique_ptr<VanishParticle>> particles;
    uint32_t next = 0;
};
