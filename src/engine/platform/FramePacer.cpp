/*
 * Paces frames against a steady clock and gathers what they cost. FramePacer sleeps until a due
 * time and returns the interval since its last return; FrameTimer sums intervals and work times,
 * and Result turns them into a FrameTiming that Describe prints.
 */
#include "engine/platform/FramePacer.h"

#include <algorithm>
#include <cstdio>
#include <thread>

namespace engine {

void FramePacer::SetFrameRate(double framesPerSecond) {
  // Zero or a negative rate falls back to 60 frames per second, which also avoids dividing by
  // zero.
  period_ = framesPerSecond > 0.0 ? 1.0 / framesPerSecond : 1.0 / 60.0;
}

double FramePacer::Wait() {
  const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(period_));
  if (!started_) {
    started_ = true;
    previous_ = Clock::now();
    due_ = previous_ + period;
    return period_;
  }
  // With a 16 ms period and a frame due at 100, waking at 105 makes the next one due at 116, so
  // small delays do not add up; waking at 130 makes it due at 146.
  Clock::time_point now = Clock::now();
  if (now < due_) {
    std::this_thread::sleep_until(due_);
    now = Clock::now();
  }
  // Running late by more than a frame: start the schedule afresh rather than rushing frames.
  due_ = now - due_ > period ? now + period : due_ + period;
  const double elapsed = std::chrono::duration<double>(now - previous_).count();
  previous_ = now;
  return elapsed;
}

std::string FrameTiming::Describe() const {
  char line[256];
  if (firstFrameSeconds < 0) {
    std::snprintf(line, sizeof line, "no frame shown; %lld frames; frame time mean %.2f ms, worst %.2f ms",
                  static_cast<long long>(frames), meanFrameMs, worstFrameMs);
    return line;
  }
  std::snprintf(line, sizeof line,
                "first frame after %.3f s; %lld frames; frame time mean %.2f ms, worst %.2f ms; "
                "frame interval mean %.2f ms, worst %.2f ms",
                firstFrameSeconds, static_cast<long long>(frames), meanFrameMs, worstFrameMs, meanIntervalMs,
                worstIntervalMs);
  return line;
}

void FrameTimer::FrameBegan(double intervalSeconds) {
  ++frames_;
  // The first interval is nominal, not measured.
  if (frames_ == 1) return;
  intervalSum_ += intervalSeconds;
  intervalWorst_ = std::max(intervalWorst_, intervalSeconds);
}

void FrameTimer::WorkEnded(double workSeconds) {
  ++worked_;
  workSum_ += workSeconds;
  workWorst_ = std::max(workWorst_, workSeconds);
}

void FrameTimer::FramePresented() {
  // Only the first call counts; a negative value means no frame has been shown yet.
  if (firstFrame_ >= 0) return;
  firstFrame_ = std::chrono::duration<double>(Clock::now() - programStart_).count();
}

FrameTiming FrameTimer::Result() const {
  FrameTiming t;
  t.firstFrameSeconds = firstFrame_;
  t.frames = frames_;
  if (worked_ > 0) t.meanFrameMs = workSum_ / static_cast<double>(worked_) * 1000.0;
  t.worstFrameMs = workWorst_ * 1000.0;
  // The first interval was left out of the sum, so 600 frames are averaged over 599 intervals.
  if (frames_ > 1) t.meanIntervalMs = intervalSum_ / static_cast<double>(frames_ - 1) * 1000.0;
  t.worstIntervalMs = intervalWorst_ * 1000.0;
  t.redrawn = redrawn_;
  return t;
}

}  // namespace engine
