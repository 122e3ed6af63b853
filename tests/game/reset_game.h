// Every game global that the start-up reads or fills back to its value at
// program start, and the emulated PC's hardware with it: what a test that
// runs Startup begins from.
#pragma once

#include "game/engine/draw.h"
#include "game/engine/group_files.h"
#include "game/engine/input.h"
#include "game/engine/lowlevel_ega.h"
#include "game/engine/music.h"
#include "game/engine/status_bar.h"
#include "game/engine/text_ui.h"
#include "game/engine/timer.h"
#include "game/frontend/config.h"
#include "game/session/session.h"
#include "game/session/startup.h"
#include "platform/pc/ega.h"
#include "platform/pc/interrupts.h"
#include "platform/pc/ports.h"

inline void ResetGame() {
    interrupts_init();
    hardware_init();
    ega_init();
    ResetLowlevelEgaGlobals();
    ResetGroupFilesGlobals();
    ResetTimerGlobals();
    ResetMusicGlobals();
    ResetInputGlobals();
    ResetDrawGlobals();  // no picture cached: the pre-title picture is looked up
    ResetTextUiGlobals();
    ResetStatusBarGlobals();
    ResetConfigGlobals();
    ResetSessionGlobals();
    ResetStartupGlobals();
}
