// The OPL2 wrapper: a written tone sounds, a reset silences it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/pc/opl.h"

namespace {

// A carrier-only tone on channel 0 of about 440 Hz (F-number 0x244, block 4).
struct RegisterWrite {
    u8 reg, value;
};
constexpr RegisterWrite kTone[] = {
    {0x01, 0x20},  // waveform selection on
    {0x20, 0x21}, {0x23, 0x21},  // sustained envelope, multiplier 1
    {0x40, 0x3F}, {0x43, 0x00},  // modulator silent, carrier full level
    {0x60, 0xF0}, {0x63, 0xF0},  // fast attack
    {0x80, 0x0F}, {0x83, 0x0F},  // full sustain
    {0xC0, 0x01},                // additive, so the carrier sounds alone
    {0xA0, 0x44}, {0xB0, 0x32},  // key on, block 4, F-number 0x244
};

double Rms(const std::vector<i16>& s) {
    double sum = 0;
    for (i16 v : s) sum += double(v) * v;
    return std::sqrt(sum / s.size());
}

int RisingZeroCrossings(const std::vector<i16>& s) {
    int n = 0;
    for (size_t i = 1; i < s.size(); ++i) n += s[i - 1] < 0 && s[i] >= 0;
    return n;
}

std::vector<i16> Generate(int frames) {
    std::vector<i16> s(frames);
    opl_generate(s.data(), frames);
    return s;
}

TEST(Opl, ToneSoundsAtItsPitchAndResetSilencesIt) {
    opl_reset();
    EXPECT_EQ(Rms(Generate(4971)), 0.0) << "a reset chip is silent";

    for (const RegisterWrite& w : kTone) opl_write(w.reg, w.value);
    Generate(2000);  // let the attack settle
    std::vector<i16> second = Generate(49716);
    EXPECT_GT(Rms(second), 1000.0);
    EXPECT_NEAR(RisingZeroCrossings(second), 440, 10);

    opl_reset();
    std::vector<i16> after = Generate(4971);
    for (i16 v : after) ASSERT_EQ(v, 0) << "the reset released every note at once";
}

TEST(Opl, KeyOffFadesToSilence) {
    opl_reset();
    for (const RegisterWrite& w : kTone) opl_write(w.reg, w.value);
    Generate(4971);
    opl_write(0xB0, 0x12);  // key off; the carrier releases at rate 15
    Generate(49716 / 2);
    EXPECT_LT(Rms(Generate(4971)), 1.0);
}

TEST(Opl, FullChordClampsAtFullScaleWithoutWrapping) {
    // All nine channels, both operators at full level and sounding, on one
    // pitch: twice the chip's sum runs past 16 bits and must clamp.
    opl_reset();
    const u8 modulator[9] = {0, 1, 2, 8, 9, 10, 16, 17, 18};
    opl_write(0x01, 0x20);
    for (int ch = 0; ch < 9; ++ch) {
        for (u8 op : {modulator[ch], u8(modulator[ch] + 3)}) {
            opl_write(u8(0x20 + op), 0x21);
            opl_write(u8(0x40 + op), 0x00);
            opl_write(u8(0x60 + op), 0xF0);
            opl_write(u8(0x80 + op), 0x0F);
        }
        opl_write(u8(0xC0 + ch), 0x01);
    }
    for (int ch = 0; ch < 9; ++ch) opl_write(u8(0xA0 + ch), 0x44);
    for (int ch = 0; ch < 9; ++ch) opl_write(u8(0xB0 + ch), 0x32);
    std::vector<i16> s = Generate(49716 / 4);
    int top = 0, bottom = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        top += s[i] == 32767;
        bottom += s[i] == -32768;
        // A 440 Hz wave moves a few hundred steps per frame; a wrap leaps 65535.
        if (i > 0) {
            ASSERT_LT(std::abs(s[i] - s[i - 1]), 20000) << i;
        }
    }
    EXPECT_GT(top, 100);
    EXPECT_GT(bottom, 100);
}

}  // namespace
