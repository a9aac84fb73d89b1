#pragma once

// Ids of the messages on the bus. Values are fixed: ids nobody sends or handles keep theirs.
enum class SendType {
  TimeUpdate = 1,
  LoadingProgress = 2,
  SignStateChange = 3,
  GradeChange = 4,
  SignDayChange = 5,
  TryUnLockItem = 6,
  UnLockItemSuccess = 7,
  UseItemChange = 8,
  TaskComplete = 9,
  TaskValueChange = 10,
  UnlockNewMap = 11,
  MapChange = 12,
  ShowTip = 13,
  MapInfoChange = 14,
  VibrationStateChange = 15,
  MusicStateChange = 16,
  LeaveGame = 17,
  OpenGame = 18,
  LangChange = 19,
  ProductionUnlock = 20,
  OfflineCollect = 21,
  ShutDown = 22,
  ResetCameraPosition = 23,
  GoldChange = 24,
  DiamondChange = 25,
  CameraMove = 26,
  GuideComplete = 27,
  CtrlDown = 28,
  CtrlDrag = 29,
  CtrlUp = 30,
  CameraSizeChange = 31,
  SimDeviceChange = 32,
  LaunchOver = 33,
  GameTotalTimeChange = 34,
  ActiveDaysChange = 35,
  AdComplete = 36,
  ExerciseLevelChange = 37,
  ExerciseUnlock = 38,
  UpgradeCountChange = 39,
  GroupsLevelChange = 40,
  DayUp = 41,
  PersonUnlock = 42,
  GiftStateChange = 43,
  AdReadyChange = 44,
  GuideStateChange = 45,
};

// Unrelated ids kept for the old event queue; nothing uses them.
struct EventId {
  static constexpr int RefreshCustomView = 0;
  static constexpr int UpgradeSlide = 1;
  static constexpr int ClickQueue = 2;
  static constexpr int ClickSlide = 3;
  static constexpr int GererateRandomCustomer = 4;
};
