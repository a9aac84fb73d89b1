#pragma once

#include <string>

#include "game/tables/GuideId.h"
#include "game/tables/RefBase.h"
#include "game/tables/RefMap.h"

// One tutorial step: the text the guide window shows and whether it clears the pop-ups first.
class RefGuide : public RefBase {
 public:
  using KeyType = int;
  static inline RefMap<int, RefGuide> cacheMap;
  // The largest Stage read so far.
  static inline int MaxStage = 0;

  int Id = 0;
  bool UseMask = false;
  std::string Content;
  bool CloseOtherUi = false;
  int Stage = 0;
  ::GuideId GuideId = ::GuideId::Energy;

  std::string GetFirstKeyName() const override { return "Id"; }
  void LoadByLine(const RowMap& _value, int _line) override;

  static const RefGuide* GetRef(int id);
};
