#pragma once

#include <cctype>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/res/TextAsset.h"
#include "game/frame/ClassName.h"
#include "game/tables/RefBase.h"
#include "game/tables/RefMap.h"

// A parsed table: content rows in file order, each filed under its first cell as written.
struct TableInfo {
  std::vector<std::pair<std::string, RowMap>> rows;
};

// The table name of a record class: the class name without "Ref", in lower case (RefUnits → units).
template <typename TValue>
std::string TableName() {
  std::string name = ClassName<TValue>();
  if (name.rfind("Ref", 0) == 0) name.erase(0, 3);
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

// Turns tab-separated table text into rows and rows into records.
class D2TableMgr {
 public:
  // Empty for a missing resource.
  static TableInfo LoadTable(const engine::TextAsset* tableText, int fieldLine, int contentLine);
  static TableInfo LoadTableByText(const std::string& tableName, const std::string& tableText, int fieldLine,
                                   int contentLine);

  // Builds a record from every row into `_table`; a row that fails is logged and skipped.
  template <typename TKey, typename TValue>
  static bool LoadByTable(RefMap<TKey, TValue>& _table, const TableInfo& tableInfo);

  // Builds the record of one row. False when the row fails; `failure` then says why.
  template <typename TKey, typename TValue>
  static bool LoadGenericLineBySelf(RefMap<TKey, TValue>& _table, const RowMap& _value, int _line,
                                    std::string* failure = nullptr);

 private:
  template <typename TKey>
  static std::optional<TKey> MakeKey(const RowMap& row, const std::string& keyName, std::string& failure);
};

template <typename TKey>
std::optional<TKey> D2TableMgr::MakeKey(const RowMap& row, const std::string& keyName, std::string& failure) {
  auto found = row.find(keyName);
  if constexpr (std::is_same_v<TKey, int>) {
    if (found == row.end()) return 0;
    return ref_parse::Int(found->second).value_or(0);
  } else if constexpr (std::is_same_v<TKey, std::string>) {
    if (found == row.end()) {
      failure = "the key column \"" + keyName + "\" is missing";
      return std::nullopt;
    }
    return found->second;
  } else {
    static_assert(NamedEnum<TKey>, "record keys are int, string or a named enum");
    std::optional<TKey> key = found == row.end() ? std::nullopt : EnumFromText<TKey>(found->second);
    if (!key)
      failure = "the key column \"" + keyName + "\" names no " + std::string(EnumTraits<TKey>::typeName);
    return key;
  }
}

template <typename TKey, typename TValue>
bool D2TableMgr::LoadGenericLineBySelf(RefMap<TKey, TValue>& _table, const RowMap& _value, int _line,
                                       std::string* failure) {
  auto record = std::make_unique<TValue>();
  std::string why;
  std::optional<TKey> key = MakeKey<TKey>(_value, record->GetFirstKeyName(), why);
  if (key) {
    RefBase::rowFailure.clear();
    record->LoadByLine(_value, _line);
    why = std::move(RefBase::rowFailure);
    RefBase::rowFailure.clear();
  }
  RefBase::lineValue = nullptr;
  if (!why.empty()) {
    if (failure) *failure = std::move(why);
    return false;
  }
  _table.Put(std::move(*key), std::move(record));
  return true;
}

template <typename TKey, typename TValue>
bool D2TableMgr::LoadByTable(RefMap<TKey, TValue>& _table, const TableInfo& tableInfo) {
  const std::string tableName = TableName<TValue>();
  int line = 3;
  for (const auto& [firstCell, row] : tableInfo.rows) {
    std::string failure;
    if (!LoadGenericLineBySelf(_table, row, line, &failure)) {
      engine::Log::Error("LoadGenericLineBySelf failed: " + failure);
      engine::Log::Error(tableName + "表第" + std::to_string(line) +
                         "行解析错误 字段填写错误或是枚举不存在或是存在空行");
    }
    ++line;
  }
  engine::Log::Info("LoadTable:<" + tableName + "> end !!! cnt:" + std::to_string(_table.size()));
  return true;
}
