#pragma once

#include "engine/ui/LayoutGroup.h"

namespace engine {

enum class GridConstraint { Flexible, FixedColumnCount, FixedRowCount };
enum class GridAxis { Horizontal, Vertical };

// Children in cells of one size, filled row by row (or column by column) from the top-left.
class GridLayoutGroup final : public LayoutGroup {
 public:
  Vec2 cellSize{100.0f, 100.0f};
  Vec2 spacing{};
  GridAxis startAxis = GridAxis::Horizontal;
  GridConstraint constraint = GridConstraint::Flexible;
  int constraintCount = 2;

  void ApplyLayout() override;
  Vec2 PreferredSize() const override;

 private:
  // Columns and rows for `count` children in the current width.
  void Grid(int count, int& columns, int& rows) const;
};

}  // namespace engine
