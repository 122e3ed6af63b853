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

void ShowRestoreGameError() {
    UnfoldTextFrame(5, 4, 20, "", "");
    DrawTextLine(13, 6, "Can't find that");
    DrawTextLine(12, 7, "game to restore! ");
    WaitSpinner(28, 7);
}

void ShowAlteredFileError() {
    UnfoldTextFrame(2, 4, 28, "", "");
    DrawTextLine(10, 3, "Altered file error!!");
    DrawTextLine(12, 4, "Now exiting game!");
    WaitSpinner(32, 4);
}
