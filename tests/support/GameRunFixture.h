#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "game/app/GameHost.h"
#include "support/ShippedResources.h"

// A test that plays the real game in memory on the shipped resources: stored settings in memory, the
// log captured, the wall clock virtual at a fixed local time. Each test starts from a clean process
// state and tears its run down at the end, so nothing leaks into the next test. A fixture that adds
// to SetUp returns at once when this one failed (HasFatalFailure), as the resources are not there.
class GameRunFixture : public ::testing::Test {
 protected:
  static constexpr int kStartYear = 2026;

  void SetUp() override {
    engine::Clock::Set(engine::DateTime::FromParts(kStartYear, 12, 23, 10, 0, 0));
    GameOptions options;
    options.logToStderr = false;
    const ::testing::AssertionResult resources = UseShippedResources();
    // Made either way, so that every TearDown finds the host it expects.
    host_ = std::make_unique<GameHost>(options);
    ASSERT_TRUE(resources);
  }

  void TearDown() override {
    host_.reset();
    engine::Clock::Reset();
  }

  // Boots a run and plays the frames start-up needs.
  void Boot(int frames = 3) {
    host_->Boot();
    host_->Frames(frames);
  }

  GameHost& Host() { return *host_; }
  engine::Application& App() { return host_->App(); }

  engine::LogCapture log_;
  std::unique_ptr<GameHost> host_;
};
