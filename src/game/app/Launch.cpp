/*
 * Brings a run up in stages and then drives it. Awake adds the helper components and registers the
 * window types, Start launches a routine that loads the tables, and InitLogic then initialises the
 * managers one after another. Each stage relies on the one before, so work that needs table data
 * belongs in InitLogic, not in Awake. From then on Update ticks the managers, while focus and quit
 * events go out as bus messages.
 */
#include "game/app/Launch.h"

#include "engine/core/Log.h"
#include "game/app/GameStateMgr.h"
#include "game/assets/ObjectPool.h"
#include "game/audio/SettingsMgr.h"
#include "game/audio/SoundMgr.h"
#include "game/economy/CurrencyMgr.h"
#include "game/economy/OfflineEarnings.h"
#include "game/economy/PersonMgr.h"
#include "game/frame/CoDelegator.h"
#include "game/frame/Send.h"
#include "game/rewards/GiftMgr.h"
#include "game/rewards/GuideMgr.h"
#include "game/rewards/RewardMgr.h"
#include "game/rewards/SignMgr.h"
#include "game/scene/InputComponents.h"
#include "game/scene/MachineMgr.h"
#include "game/scene/PersonEntity.h"
#include "game/scene/Util.h"
#include "game/screens/CollectWindow.h"
#include "game/screens/CompleteWindow.h"
#include "game/screens/DailyWindow.h"
#include "game/screens/DayWindow.h"
#include "game/screens/EffectWindow.h"
#include "game/screens/GiftWindow.h"
#include "game/screens/GuideWindow.h"
#include "game/screens/ItemWindow.h"
#include "game/screens/MainScreenComponents.h"
#include "game/screens/MainWindow.h"
#include "game/screens/OfflineWindow.h"
#include "game/screens/RateWindow.h"
#include "game/screens/RewardWindow.h"
#include "game/screens/SaveNotice.h"
#include "game/screens/SettingWindow.h"
#include "game/screens/SpinWindow.h"
#include "game/services/AdMediator.h"
#include "game/services/RateMgr.h"
#include "game/services/SdkManager.h"
#include "game/store/TimeMgr.h"
#include "game/tables/RefDataMgr.h"

void Launch::Awake() {
  // When this object is not taken as the singleton, nothing below runs for it.
  if (!AwakeAsSingleton()) return;
  engine::Log::Info(" Launch Awake Begin......");
  Util::AddMissingComponent<CoDelegator>(gameObject());
  Util::AddMissingComponent<SoundMgr>(gameObject());
  // Watches every save of the run, so a failing one is seen however early it comes.
  Util::AddMissingComponent<SaveNotice>(gameObject());
  // Registration happens in Awake, well before InitLogic switches to Main and windows are opened
  // by name.
  RegisterMainScreenComponents();
  GuideWindow::RegisterWindowType();
  EffectWindow::RegisterComponents();
  OfflineWindow::RegisterWindowType();
  RegisterInputComponents();
  DailyWindow::RegisterComponents();
  GiftWindow::RegisterComponents();
  SpinWindow::RegisterComponents();
  RewardWindow::RegisterWindowType();
  DayWindow::RegisterWindowType();
  CompleteWindow::RegisterWindowType();
  CollectWindow::RegisterWindowType();
  SettingWindow::RegisterWindowType();
  RateWindow::RegisterWindowType();
  // The outside services start with the scene, independently of the start-up routine.
  SdkManager::Instance();
  // The sound manager and the other components added above sit on this same object, so they
  // survive a scene unload with it.
  gameObject()->dontDestroyOnLoad = true;
}

void Launch::Start() {
  CoDelegator::StartCoroutine(InitClient().Named("InitClient"));
}

engine::Routine Launch::InitClient() {
  RefDataMgr::Instance().InitBasic();
  // InitLogic waits here until the table routine has finished.
  co_await CoDelegator::StartCoroutine(RefDataMgr::Instance().Init());
  InitLogic();
  co_return;
}

// Has no suspension point, so all of it happens within one resume of InitClient and no Update
// falls in between.
void Launch::InitLogic() {
  CurrencyMgr::Instance().Init();
  // Must come before SettingsMgr::Init, which announces the stored music switch; the sound manager
  // has to be subscribed by then to mute itself.
  SoundMgr::Instance()->Init();
  SettingsMgr::Instance().Init();
  TimeMgr::Instance()->Init();
  OfflineEarnings::ServeTimeMgr();
  ObjectPool::Instance().Init();
  AdMediator::Instance().Init();
  RateMgr::Instance()->Init();
  SignMgr::Instance().Init();
  GiftMgr::Instance().Init();
  RewardMgr::Instance().Init();
  MachineMgr::Instance().Init();
  PersonEntity::ServePersonMgr();
  // Set ahead of PersonMgr::Init, like the Serve calls around it, so the hooks are in place when
  // that manager starts.
  PersonMgr::Instance().seams.allUpgradeCount = &MainWindow::AllUpgradeCount;
  OfflineWindow::ServeOfflineOffer();
  DayWindow::ServePersonMgr();
  CompleteWindow::ServePersonMgr();
  CollectWindow::ServeCollectNotices();
  RateWindow::ServeRateMgr();
  PersonMgr::Instance().Init();
  GuideMgr::Instance().InitData();
  GameStateMgr::Instance().SwitchState(GameState::Main);
  EffectWindow::Show();
  // The sound manager subscribed above, so this first OpenGame is what starts the music.
  Send::SendMsg(SendType::OpenGame);
  // A reward window that a quit or a kill took away before it was collected comes back.
  DayWindow::ShowUnclaimed();
  ItemWindow::ShowUnclaimed();
  isInit = true;
}

void Launch::Update() {
  // The flag is set at the very end of InitLogic, so no manager is ticked before its Init.
  if (!isInit) return;
  TimeMgr::Instance()->Tick();
  PersonMgr::Instance().Tick();
  RewardMgr::Instance().Tick();
  GiftMgr::Instance().Tick();
  AdMediator::Instance().Tick();
}

void Launch::OnApplicationFocus(bool hasFocus) {
  if (hasFocus) {
    Send::SendMsg(SendType::OpenGame);
  } else {
    Send::SendMsg(SendType::LeaveGame);
    Send::SendMsg(SendType::ShutDown);
  }
}

// Sends the same pair as a focus loss. A quit that follows a focus loss therefore delivers both
// messages twice, and listeners have to cope with that.
void Launch::OnApplicationQuit() {
  Send::SendMsg(SendType::LeaveGame);
  Send::SendMsg(SendType::ShutDown);
}
