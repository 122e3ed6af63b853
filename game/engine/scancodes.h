// XT keyboard make codes (scan code set 1), the bytes port 0x60 holds while a
// key goes down; its release is the same code + 0x80. Named by the key on a
// US layout. Extended keys (the grey arrows and the like) arrive as
// SCANCODE_EXTENDED_PREFIX followed by the make code of their numeric-pad twin.
#pragma once

#include "platform/pc/types.h"

inline constexpr u8 SCANCODE_ESC = 0x01;
inline constexpr u8 SCANCODE_1 = 0x02;
inline constexpr u8 SCANCODE_0 = 0x0B;
inline constexpr u8 SCANCODE_MINUS = 0x0C;
inline constexpr u8 SCANCODE_BACKSPACE = 0x0E;
inline constexpr u8 SCANCODE_TAB = 0x0F;
inline constexpr u8 SCANCODE_Q = 0x10;
inline constexpr u8 SCANCODE_W = 0x11;
inline constexpr u8 SCANCODE_E = 0x12;
inline constexpr u8 SCANCODE_R = 0x13;
inline constexpr u8 SCANCODE_T = 0x14;
inline constexpr u8 SCANCODE_Y = 0x15;
inline constexpr u8 SCANCODE_I = 0x17;
inline constexpr u8 SCANCODE_O = 0x18;
inline constexpr u8 SCANCODE_P = 0x19;
inline constexpr u8 SCANCODE_ENTER = 0x1C;
inline constexpr u8 SCANCODE_CTRL = 0x1D;
inline constexpr u8 SCANCODE_A = 0x1E;
inline constexpr u8 SCANCODE_S = 0x1F;
inline constexpr u8 SCANCODE_D = 0x20;
inline constexpr u8 SCANCODE_F = 0x21;
inline constexpr u8 SCANCODE_G = 0x22;
inline constexpr u8 SCANCODE_H = 0x23;
inline constexpr u8 SCANCODE_J = 0x24;
inline constexpr u8 SCANCODE_K = 0x25;
inline constexpr u8 SCANCODE_SEMICOLON = 0x27;
inline constexpr u8 SCANCODE_APOSTROPHE = 0x28;
inline constexpr u8 SCANCODE_LEFT_SHIFT = 0x2A;
inline constexpr u8 SCANCODE_BACKSLASH = 0x2B;
inline constexpr u8 SCANCODE_Z = 0x2C;
inline constexpr u8 SCANCODE_X = 0x2D;
inline constexpr u8 SCANCODE_C = 0x2E;
inline constexpr u8 SCANCODE_V = 0x2F;
inline constexpr u8 SCANCODE_B = 0x30;
inline constexpr u8 SCANCODE_N = 0x31;
inline constexpr u8 SCANCODE_M = 0x32;
inline constexpr u8 SCANCODE_SLASH = 0x35;
inline constexpr u8 SCANCODE_ALT = 0x38;
inline constexpr u8 SCANCODE_SPACE = 0x39;
inline constexpr u8 SCANCODE_F1 = 0x3B;
inline constexpr u8 SCANCODE_F9 = 0x43;
inline constexpr u8 SCANCODE_F10 = 0x44;
inline constexpr u8 SCANCODE_UP = 0x48;
inline constexpr u8 SCANCODE_LEFT = 0x4B;
inline constexpr u8 SCANCODE_RIGHT = 0x4D;
inline constexpr u8 SCANCODE_DOWN = 0x50;

// Not a key: the byte that comes before an extended key's make or break code.
inline constexpr u8 SCANCODE_EXTENDED_PREFIX = 0xE0;
