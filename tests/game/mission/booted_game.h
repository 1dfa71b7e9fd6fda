// A test that boots the whole game (the shipped content, a data folder of its own, removed
// afterwards) to load the real scenes.
#pragma once

#include "app/common/boot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

struct BootedGame : ::testing::Test {
    std::filesystem::path dir;
    std::unique_ptr<eng::Game> game;
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("booted-game-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
               ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::string error;
        game = eng::boot({.seed = 3, .data_dir = dir, .content_dir = SNIPER_CONTENT_DIR}, error);
        ASSERT_TRUE(game) << error;
    }
    void TearDown() override {
        game.reset();
        std::filesystem::remove_all(dir);
    }
    eng::Engine& engine() { return *game->engine; }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            engine().frame(1 / 60.0);
    }
};
