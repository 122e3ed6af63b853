// This binary is the episode-one build: it reads episode one's table.
#include <gtest/gtest.h>

#include "game/episode/episode.h"

TEST(OwnSettingsEpisodeOneTest, TheBuildsTableIsEpisodeOnes) {
    EXPECT_EQ(&episode::settings, &episode::episodeOne);
    EXPECT_STREQ(episode::settings.mapNames[0], "A1.MNI");
}
