// The PC keyboard scan codes the game reads (IsKeyDown takes these).
#pragma once

constexpr int kKeyEscape = 0x01;
constexpr int kKeyR = 0x13;
constexpr int kKeyP = 0x19;
constexpr int kKeyL = 0x26;  // the title's language key
constexpr int kKeyT = 0x14;  // the title's daily game ("today")
constexpr int kKeyH = 0x23;  // the title's "how to play" page, as F1
constexpr int kKeyF1 = 0x3B;
constexpr int kKeyE = 0x12;  // on the ranking: the last game's replay to keep (a download in the browser)
constexpr int kKeyO = 0x18;  // the title's settings page ("options")
constexpr int kKeyS = 0x1F;  // the title's statistics page
// Default keys of the clockwise turn and of pointing left and right.
constexpr int kKeyX = 0x2D;
constexpr int kKeyA = 0x1E;
constexpr int kKeyD = 0x20;
constexpr int kKeyLeft = 0xCB;
constexpr int kKeyRight = 0xCD;
