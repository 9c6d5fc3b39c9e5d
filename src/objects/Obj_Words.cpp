#include "objects/Obj_Words.h"

#include "platform/Platform.h"

EdgedWords::EdgedWords(int size, int edge, bool bold) {
    font = CreateFontToHandle(nullptr, size, bold ? 7 : 5, 0, -1, edge, 0, -1, -1);
}

EdgedWords::~EdgedWords() { DeleteFont(font); }

void EdgedWords::DrawCentred(int x, int y, const char* text, unsigned int color, unsigned int edgeColor,
                             int alpha) const {
    Draw(x - GetTextWidth(text, font) / 2, y, text, color, edgeColor, alpha);
}

void EdgedWords::DrawRight(int x, int y, const char* text, unsigned int color, unsigned int edgeColor,
                           int alpha) const {
    Draw(x - GetTextWidth(text, font), y, text, color, edgeColor, alpha);
}

void EdgedWords::Draw(int left, int y, const char* text, unsigned int color, unsigned int edgeColor, int alpha) const {
    if (alpha <= 0) return;
    SetBlendMode(alpha < 255 ? 1 : 0, alpha);
    DrawTextWithFont(left, y, text, color, font, edgeColor);
    SetBlendMode(0, 255);
}
