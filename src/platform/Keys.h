// The PC keyboard scan codes the game reads (IsKeyDown takes these).
#pragma once

constexpr int kKeyEscape = 0x01;
constexpr int kKeyR = 0x13;
constexpr int kKeyP = 0x19;
