/*
 * Turns tab-separated text into rows that map field names to trimmed cells, ready for LoadByTable
 * to build records from. The text is cut into numbered lines: the one numbered fieldLine names the
 * columns, and those from contentLine on become rows. The field line has to come first, because
 * reaching content without names ends the parse with no rows.
 */
#include "game/tables/D2TableMgr.h"

#include <string_view>
#include <unordered_set>

namespace {

struct NumberedLine {
  int number;
  std::string_view text;
};

// Cuts at line feeds and numbers the pieces from 1; empty pieces are dropped before counting, so a
// carriage return left on a blank line keeps it counted.
std::vector<NumberedLine> NumberLines(std::string_view text) {
  // The pieces are views into the caller's text, which must outlive them. "a\n\nb" gives a as 1
  // and b as 2.
  std::vector<NumberedLine> lines;
  int number = 0;
  while (!text.empty()) {
    const std::size_t cut = text.find('\n');
    const std::string_view piece = text.substr(0, cut);
    if (!piece.empty()) lines.push_back({++number, piece});
    if (cut == std::string_view::npos) break;
    text.remove_prefix(cut + 1);
  }
  return lines;
}

// Empty cells are kept so later columns hold their position; there is at least one cell, which
// cells.front() relies on.
std::vector<std::string_view> SplitTabs(std::string_view line) {
  std::vector<std::string_view> cells;
  while (true) {
    const std::size_t cut = line.find('\t');
    cells.push_back(line.substr(0, cut));
    if (cut == std::string_view::npos) break;
    line.remove_prefix(cut + 1);
  }
  return cells;
}

}  // namespace

TableInfo D2TableMgr::LoadTable(const engine::TextAsset* tableText, int fieldLine, int contentLine) {
  if (!tableText) return {};
  return LoadTableByText(tableText->name, tableText->text, fieldLine, contentLine);
}

TableInfo D2TableMgr::LoadTableByText(const std::string& tableName, const std::string& tableText,
                                      int fieldLine, int contentLine) {
  TableInfo table;
  std::vector<std::string> fields;
  bool haveFields = false;
  std::unordered_set<std::string> filed;
  for (const NumberedLine& line : NumberLines(tableText)) {
    if (ref_parse::Trim(line.text).empty()) continue;
    if (line.number == fieldLine) {
      fields.clear();
      for (std::string_view name : SplitTabs(line.text)) fields.emplace_back(ref_parse::Trim(name));
      haveFields = true;
      continue;
    }
    if (line.number < contentLine) continue;
    if (!haveFields) {
      engine::Log::Error("ParseTable fieldCnt null(fieldLine: " + std::to_string(fieldLine) +
                         "), name: " + tableName);
      break;
    }
    const std::vector<std::string_view> cells = SplitTabs(line.text);
    // A one-cell line counts as empty only when the table names more than one column.
    if (cells.size() <= 1 && cells.size() < fields.size()) {
      engine::Log::Error("这是一个空行,表:" + tableName + " , 行:" + std::to_string(line.number));
      continue;
    }
    RowMap row;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      // Missing trailing cells become empty strings, so the readers still find the column; cells
      // beyond the named columns are dropped.
      row[fields[i]] = i < cells.size() ? std::string(ref_parse::Trim(cells[i])) : std::string();
    }
    // The key is not trimmed, so "1" and "1 " differ; on a repeat the earlier row stays.
    std::string firstCell(cells.front());
    if (!filed.insert(firstCell).second) {
      engine::Log::Error("An entry with the same key already exists. " + tableName + " : 键:" + firstCell +
                         " , 行:" + std::to_string(line.number));
      continue;
    }
    table.rows.emplace_back(std::move(firstCell), std::move(row));
  }
  return table;
}
