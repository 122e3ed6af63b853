// Placeholder: link stubs until scripted input is written.
#include "platform/input.h"
void input_script_load(const char*) {}
u8 input_script_next(u32) { return 0; }
bool input_script_active() { return false; }
bool input_script_finished() { return false; }
u8 input_xt_from_name(const char*) { return 0; }
