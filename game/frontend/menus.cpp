// The main menu and the quit question.
#include "game/frontend/menus.h"

#include "game/engine/draw.h"
#include "game/engine/scancodes.h"
#include "game/engine/text_ui.h"

namespace {

struct MenuItem {
    u16 row;
    const char* text;
};

constexpr u16 MENU_ITEM_COLUMN = 11;
constexpr MenuItem MAIN_MENU_ITEMS[] = {
    {5, " B)egin New Game"}, {6, " R)estore A Game"}, {7, " S)tory"},         {8, " I)nstructions"},
    {9, " H)igh Scores"},    {10, " G)ame Redefine"}, {12, " O)rdering Info."}, {14, " A)bout Our BBS"},
    {15, " D)emo"},          {16, " C)redits"},       {17, " T)itle Screen"},  {19, " Q)uit Game"},
};

}  // namespace

void DrawMainMenu() {
    UnfoldTextFrame(2, 20, 20, "MAIN MENU", "");
    for (const MenuItem& item : MAIN_MENU_ITEMS) DrawTextLine(MENU_ITEM_COLUMN, item.row, item.text);
}

u8 PromptQuitConfirm() {
    UnfoldTextFrame(11, 4, 18, "", "");
    DrawTextLine(12, 12, "Are you sure you");
    DrawTextLine(13, 13, "want to quit? ");
    return WaitSpinner(26, 13) == SCANCODE_Y ? 1 : 0;
}

// Stand-ins until the dialogs are built.
void ToggleSound() {}
void ToggleMusic() {}
void ShowPauseMessage() {}
void ShowCheatMessage() {}
void ShowGameRedefineMenu() {}
