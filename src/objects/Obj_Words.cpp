/*
 * Draws one line of edged text with a font handle that is made in the constructor and deleted in
 * the destructor.
 */
#include "objects/Obj_Words.h"

#include "platform/Platform.h"

EdgedWords::EdgedWords(Platform& platform, int size, int edge, bool bold) : platform(platform) {
    font = platform.CreateFontToHandle(nullptr, size, bold ? 7 : 5, 0, -1, edge, 0, -1, -1);
}

EdgedWords::~EdgedWords() { platform.DeleteFont(font); }

void EdgedWords::DrawCentred(Canvas& canvas, int x, int y, const char* text, unsigned int color, unsigned int edgeColor,
                             int alpha) const {
    // Text 101 pixels wide centred on 320 starts at 320 - 50 = 270.
    Draw(canvas, x - canvas.GetTextWidth(text, font) / 2, y, text, color, edgeColor, alpha);
}

void EdgedWords::DrawRight(Canvas& canvas, int x, int y, const char* text, unsigned int color, unsigned int edgeColor,
                           int alpha) const {
    Draw(canvas, x - canvas.GetTextWidth(text, font), y, text, color, edgeColor, alpha);
}

void EdgedWords::Draw(Canvas& canvas, int left, int y, const char* text, unsigned int color, unsigned int edgeColor,
                      int alpha) const {
    if (alpha <= 0) return;
    canvas.SetBlendMode(alpha < 255 ? 1 : 0, alpha);
    canvas.DrawTextWithFont(left, y, text, color, font, edgeColor);
    // Mode 0 at 255 is set again so that this text's alpha does not carry over to what is drawn
    // next.
    canvas.SetBlendMode(0, 255);
}
