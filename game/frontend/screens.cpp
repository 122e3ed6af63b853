// The information screens and boxes of the front end.
#include "game/frontend/screens.h"

#include "game/engine/draw.h"
#include "game/engine/text_ui.h"
#include "game/engine/timer.h"
#include "platform/pc/interrupts.h"
#include "platform/pc/ports.h"

void ShowCopyright() {
    UnfoldTextFrame(4, 13, 26, "", "");
    DrawTextLine(16, 5, "A game by");
    DrawTextLine(8, 7, "     Wendel K Marrow");
    DrawTextLine(19, 9, "and");
    DrawTextLine(8, 11, "\xFD" "027   Anselm T Brookvale\xFD" "004");
    DrawTextLine(8, 13, "      Version 1.20");
    DrawTextLine(11, 15, "Have a stellar trip!");

    gameTickCount = 0;
    while (gameTickCount < CREDITS_BOX_TICKS && (inportb(0x60) & 0x80) != 0) cpu_halt();
    FadeOut();
}
