// This binary is the episode-three build: it reads episode three's table.
#include <gtest/gtest.h>

#include "game/episode/episode.h"

TEST(OwnSettingsEpisodeThreeTest, TheBuildsTableIsEpisodeThrees) {
    EXPECT_EQ(&episode::settings, &episode::episodeThree);
    EXPECT_STREQ(episode::settings.mapNames[0], "C1.MNI");
}
