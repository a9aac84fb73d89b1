/*
 * Connects an SDL window to the engine: input goes to the event system, window and app state to
 * the application, and a scene to the renderer. A frame runs as WaitNextFrame, which starts the
 * work clock, then event handling and updates, then Render, which stops it. Render skips drawing
 * when the draw list's digest matches the one last shown, so whatever spoils the window's contents
 * has to set needsRedraw_. The first game controller that opens is held for haptic rumble. Without
 * a window no events are read.
 */
#include "engine/platform/SdlPlatform.h"

#include <SDL.h>

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/Haptics.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/ScreenComposer.h"

namespace engine {
namespace {

// One wheel notch moves a list by this many reference pixels.
constexpr float kWheelNotch = 120.0f;

// Gives three levels on SDL's 16-bit motor scale; patterns not listed get the weakest.
Uint16 RumbleStrength(HapticType type) {
  switch (type) {
    case HapticType::Failure:
    case HapticType::HeavyImpact:
    case HapticType::RigidImpact:
      return 0xC000;
    case HapticType::Warning:
    case HapticType::MediumImpact:
      return 0x8000;
    default:
      return 0x4000;
  }
}

}  // namespace

SdlPlatform::SdlPlatform(SDL_Window* window, std::unique_ptr<Renderer> renderer,
                         Clock::time_point programStart, double framesPerSecond)
    : window_(window), renderer_(std::move(renderer)), pacer_(framesPerSecond), timer_(programStart) {
  if (window_ && SDL_WasInit(SDL_INIT_GAMECONTROLLER)) {
    // Stops at the first controller that opens; an index that is no game controller, or fails to
    // open, leaves controller_ null and the search goes on.
    for (int i = 0; i < SDL_NumJoysticks() && !controller_; ++i) OpenController(i);
  }
}

SdlPlatform::~SdlPlatform() {
  CloseController();
}

void SdlPlatform::OpenController(int index) {
  if (controller_ || !SDL_IsGameController(index)) return;
  controller_ = SDL_GameControllerOpen(index);
  if (!controller_) return;
  // The hook captures the raw pointer, not this object, so it must be removed before the
  // controller is closed.
  SDL_GameController* pad = controller_;
  Haptics::SetRumble([pad](HapticType type) {
    const Uint16 strength = RumbleStrength(type);
    // Both motors run at the same strength, for 250 ms on a failure and 120 ms otherwise.
    SDL_GameControllerRumble(pad, strength, strength, type == HapticType::Failure ? 250 : 120);
  });
}

void SdlPlatform::CloseController() {
  if (!controller_) return;
  // Removed before the close, or a later Haptics::Play would rumble a closed controller.
  Haptics::SetRumble(nullptr);
  SDL_GameControllerClose(controller_);
  controller_ = nullptr;
}

// Scales window points to output pixels, then lets the letterbox map those to reference
// coordinates. With a 540 by 960 window and a 1080 by 1920 output, the point (270, 480) becomes
// pixel (540, 960). A window size of zero skips the scaling and so avoids a division by zero.
Vec2 SdlPlatform::WindowToReference(float x, float y) const {
  float px = x;
  float py = y;
  if (window_) {
    // Window coordinates are points; on a high-density display the output has more pixels.
    int ww = 0;
    int wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    const Letterbox box = renderer_->CurrentLetterbox();
    if (ww > 0 && wh > 0) {
      px = x * static_cast<float>(box.outputWidth) / static_cast<float>(ww);
      py = y * static_cast<float>(box.outputHeight) / static_cast<float>(wh);
    }
  }
  return renderer_->CurrentLetterbox().PixelToReference({px, py});
}

void SdlPlatform::PumpEvents(Application& app) {
  if (!window_) return;
  SDL_Event event;
  while (SDL_PollEvent(&event)) HandleEvent(event, app);
}

void SdlPlatform::HandleEvent(const SDL_Event& event, Application& app) {
  // May be null, so each use below checks it first.
  EventSystem* events = EventSystem::Current();
  switch (event.type) {
    case SDL_QUIT:
      app.RequestQuit();
      break;
    case SDL_WINDOWEVENT:
      HandleWindowEvent(event, app);
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (events && event.button.button == SDL_BUTTON_LEFT) {
        events->PointerDown(
            WindowToReference(static_cast<float>(event.button.x), static_cast<float>(event.button.y)));
      }
      break;
    case SDL_MOUSEBUTTONUP:
      if (events && event.button.button == SDL_BUTTON_LEFT) {
        events->PointerUp(
            WindowToReference(static_cast<float>(event.button.x), static_cast<float>(event.button.y)));
      }
      break;
    case SDL_MOUSEMOTION:
      if (events) {
        events->PointerMove(
            WindowToReference(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)));
      }
      break;
    case SDL_MOUSEWHEEL:
      if (events) {
        // SDL reports the opposite sign when the system flips the wheel; this turns it back, so a
        // notch means the same either way.
        const float flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
        // The wheel scrolls what lies under the mouse, which may not have moved since the window opened.
        events->Scroll(
            WindowToReference(static_cast<float>(event.wheel.mouseX), static_cast<float>(event.wheel.mouseY)),
            {event.wheel.preciseX * flip * kWheelNotch, event.wheel.preciseY * flip * kWheelNotch});
      }
      break;
    case SDL_KEYDOWN:
      HandleKey(event);
      break;
    case SDL_APP_WILLENTERBACKGROUND:
      app.SetPause(true);
      break;
    case SDL_APP_DIDENTERFOREGROUND:
      app.SetPause(false);
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      // A reset loses what was on the output, so the next Render must draw even if the scene has
      // not changed.
      renderer_->OnOutputChanged();
      needsRedraw_ = true;
      break;
    case SDL_CONTROLLERDEVICEADDED:
      // For an added device, which is a device index; for a removed one it is an instance id. That
      // is why the removal below compares against the open controller's instance id.
      OpenController(event.cdevice.which);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (controller_ &&
          SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller_)) == event.cdevice.which) {
        CloseController();
      }
      break;
    default:
      break;
  }
}

void SdlPlatform::HandleKey(const SDL_Event& event) {
  // A held key repeats; a tap is one press, so repeats are not more taps.
  if (event.key.repeat) return;
  EventSystem* events = EventSystem::Current();
  switch (event.key.keysym.sym) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
      if (events) events->PressBack();
      break;
    case SDLK_SPACE:
      if (events) events->PressKey(Key::Space);
      break;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      if (events) events->PressKey(Key::Enter);
      break;
    case SDLK_F11:
      ToggleFullscreen();
      break;
    default:
      break;
  }
}

bool SdlPlatform::IsFullscreen() const {
  // SDL's desktop full screen flag contains this bit as well, so both kinds of full screen are
  // recognised.
  return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

void SdlPlatform::ToggleFullscreen() {
  if (!window_) return;
  const bool full = IsFullscreen();
  // Here 0 means windowed. On failure the method returns before touching the renderer, as the
  // output has not changed.
  if (SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
    Log::Warning(std::string("full screen could not be switched: ") + SDL_GetError());
    return;
  }
  Log::Info(full ? "window: full screen off" : "window: full screen on");
  renderer_->OnOutputChanged();
  needsRedraw_ = true;
}

void SdlPlatform::RememberWindowSize() {
  if (!window_ || !Prefs::HasStore()) return;
  // Full screen and maximised are states of the moment; the size worth keeping is the one chosen.
  if ((SDL_GetWindowFlags(window_) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED)) !=
      0)
    return;
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(window_, &width, &height);
  if (width <= 0 || height <= 0) return;
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  // Stored as text such as "540x960", and only when it differs, since a resize can report the same
  // size again.
  if (Prefs::GetString(kWindowSizeKey) != size) Prefs::SetString(kWindowSizeKey, size);
}

void SdlPlatform::HandleWindowEvent(const SDL_Event& event, Application& app) {
  switch (event.window.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      if (!app.HasFocus()) app.SetFocus(true);
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      if (app.HasFocus()) app.SetFocus(false);
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
      // The flag pairs each pause with one resume: a restore or maximise that does not follow a
      // minimise must not unpause the app.
      if (!minimized_) {
        minimized_ = true;
        app.SetPause(true);
      }
      break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
      if (minimized_) {
        minimized_ = false;
        app.SetPause(false);
      }
      needsRedraw_ = true;
      break;
    case SDL_WINDOWEVENT_CLOSE:
      app.RequestQuit();
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      RememberWindowSize();
      needsRedraw_ = true;
      break;
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SHOWN:
      needsRedraw_ = true;
      break;
    default:
      break;
  }
}

// Composes the scene while the window is not minimised, but draws only when something calls for
// it: a forced redraw, the first frame, or a changed digest. The frame's timing is recorded in
// either case.
void SdlPlatform::Render(Scene& scene) {
  bool drawn = false;
  if (!minimized_) {
    composer_.ComposeFrame(scene, list_);
    const std::uint64_t digest = list_.Digest();
    if (needsRedraw_ || !shown_ || digest != shownDigest_) {
      // Must come before Draw: the renderer has to know that the earlier picture may be gone.
      if (needsRedraw_) renderer_->OnOutputExposed();
      renderer_->Draw(list_);
      renderer_->Present();
      drawn = true;
      ++framesDrawn_;
      shown_ = true;
      shownDigest_ = digest;
      needsRedraw_ = false;
      timer_.FramePresented();
    }
  }
  const Letterbox box = renderer_->CurrentLetterbox();
  // A skipped frame reports no areas, so it still counts as a frame in the redraw share.
  timer_.FrameRedrawn(drawn ? renderer_->LastDrawnAreas() : std::span<const PixelBox>{}, box.outputWidth,
                      box.outputHeight);
  // Work is counted once per WaitNextFrame; a Render without one before it has no valid start time
  // and adds nothing.
  if (working_) {
    timer_.WorkEnded(std::chrono::duration<double>(Clock::now() - workStart_).count());
    working_ = false;
  }
}

double SdlPlatform::WaitNextFrame() {
  const double interval = pacer_.Wait();
  timer_.FrameBegan(interval);
  // Taken after the wait, so the sleep is part of the frame interval but not of the work time.
  workStart_ = Clock::now();
  working_ = true;
  return interval;
}

}  // namespace engine
