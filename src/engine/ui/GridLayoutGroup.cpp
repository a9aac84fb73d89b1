/*
 * Lays children out in cells of one size: the child count and the constraint give columns and
 * rows, then the whole block is aligned inside the padded rect. Placing and measuring share the
 * same column and row calculation, so both agree for the same width and settings. Nothing is
 * cached here; each call works from the current values.
 */
#include "engine/ui/GridLayoutGroup.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Transform.h"

namespace engine {

void GridLayoutGroup::Grid(int count, int& columns, int& rows) const {
  const int fixed = std::max(1, constraintCount);
  if (constraint == GridConstraint::FixedColumnCount) {
    columns = fixed;
  } else if (constraint == GridConstraint::FixedRowCount) {
    columns = std::max(1, (count + fixed - 1) / fixed);
  } else {
    const float width = OwnSize().x - static_cast<float>(padding.left + padding.right);
    const float step = cellSize.x + spacing.x;
    // A row of n cells has only n - 1 gaps, so one spacing is added to the width before dividing:
    // width 320, cell 100 and spacing 10 give 330 / 110 = 3 columns.
    columns = step > 0 ? std::max(1, static_cast<int>(std::floor((width + spacing.x) / step))) : 1;
  }
  columns = std::max(1, std::min(columns, std::max(1, count)));
  rows = std::max(1, (count + columns - 1) / columns);
}

void GridLayoutGroup::ApplyLayout() {
  const auto children = LayoutChildren();
  if (children.empty()) return;
  int columns = 1;
  int rows = 1;
  Grid(static_cast<int>(children.size()), columns, rows);
  const Vec2 block{columns * cellSize.x + (columns - 1) * spacing.x,
                   rows * cellSize.y + (rows - 1) * spacing.y};
  const Vec2 own = OwnSize();
  const Vec2 inner{own.x - static_cast<float>(padding.left + padding.right),
                   own.y - static_cast<float>(padding.top + padding.bottom)};
  const Vec2 align = AlignmentFraction();
  // A block larger than the padded area gets no negative offset: it starts at the padding and
  // overflows to the right and downwards.
  const Vec2 start{static_cast<float>(padding.left) + std::max(0.0f, inner.x - block.x) * align.x,
                   static_cast<float>(padding.top) + std::max(0.0f, inner.y - block.y) * align.y};
  for (std::size_t i = 0; i < children.size(); ++i) {
    const int index = static_cast<int>(i);
    const int column = startAxis == GridAxis::Horizontal ? index % columns : index / rows;
    const int row = startAxis == GridAxis::Horizontal ? index / columns : index % rows;
    const Vec2 topLeft{start.x + column * (cellSize.x + spacing.x), start.y + row * (cellSize.y + spacing.y)};
    Place(*children[i], topLeft, cellSize);
  }
}

Vec2 GridLayoutGroup::PreferredSize() const {
  const auto count = static_cast<int>(LayoutChildren().size());
  int columns = 1;
  int rows = 1;
  Grid(count, columns, rows);
  // Grid reports at least one row, so without this an empty group would ask for a cell's height.
  if (count == 0) rows = 0;
  const float w = columns * cellSize.x + std::max(0, columns - 1) * spacing.x;
  const float h = rows * cellSize.y + std::max(0, rows - 1) * spacing.y;
  return {w + static_cast<float>(padding.left + padding.right),
          h + static_cast<float>(padding.top + padding.bottom)};
}

}  // namespace engine
