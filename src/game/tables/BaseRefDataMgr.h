#pragma once

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "engine/res/TextAsset.h"
#include "game/assets/LocalAssetMgr.h"
#include "game/frame/Singleton.h"
#include "game/tables/D2TableMgr.h"
#include "game/tables/RefMap.h"

// Loads the table of a record class into its map.
template <typename T>
class BaseRefDataMgr : public Singleton<T> {
 public:
  // Tables whose loading started and has not completed.
  static inline int pendings = 0;

  // Reads "refdata/<table name>" and fills `_table`; done when it returns.
  template <typename TKey, typename TValue>
  void LoadGeneric(RefMap<TKey, TValue>& _table) {
    ++pendings;
    const std::string tableName = TableName<TValue>();
    engine::Log::Info("LoadTable:<" + tableName + "> start ...");
    LocalAssetMgr::Instance().Load_RefData(
        tableName, [&_table](const engine::TextAsset* text) { Complete(_table, text); });
  }

  // The same as a routine that ends once no table is pending.
  template <typename TKey, typename TValue>
  engine::Routine Co_LoadGeneric(RefMap<TKey, TValue>& _table) {
    ++pendings;
    LocalAssetMgr::Instance().Load_RefData(
        TableName<TValue>(), [&_table](const engine::TextAsset* text) { Complete(_table, text); });
    while (pendings > 0) co_await engine::NextFrame{};
  }

 private:
  template <typename TKey, typename TValue>
  static void Complete(RefMap<TKey, TValue>& _table, const engine::TextAsset* text) {
    if (D2TableMgr::LoadByTable(_table, D2TableMgr::LoadTable(text, 2, 3))) --pendings;
  }
};
