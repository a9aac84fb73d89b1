#include "engine/render/DrawList.h"

#include <algorithm>

namespace engine {

// FNV-1a over raw bytes: fast, and plenty to tell two frames apart.
class Digester {
 public:
  void Bytes(const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
      hash_ ^= p[i];
      hash_ *= 1099511628211ull;
    }
  }
  template <typename T>
  void Value(const T& value) {
    Bytes(&value, sizeof(T));
  }
  void Text(const std::string& s) {
    Value(s.size());
    Bytes(s.data(), s.size());
  }
  std::uint64_t Result() const { return hash_; }

 private:
  std::uint64_t hash_ = 14695981039346656037ull;
};

namespace {

void DigestRect(Digester& d, const std::optional<Rect>& r) {
  d.Value(r.has_value());
  if (r) d.Value(*r);
}

}  // namespace

void DrawList::Clear() {
  commands_.clear();
  vertices_.clear();
  indices_.clear();
  texts_.clear();
  clip_.reset();
  overscan_ = false;
  hasOverscan_ = false;
  background = Color::Black();
}

void DrawList::AddMesh(const Sprite* sprite, Vec2 rasterSize, std::span<const Vertex> vertices,
                       std::span<const std::uint32_t> indices) {
  if (vertices.empty() || indices.empty()) return;
  DrawCommand cmd;
  cmd.kind = DrawCommand::Kind::Mesh;
  cmd.sprite = sprite;
  cmd.rasterSize = rasterSize;
  cmd.firstVertex = static_cast<std::uint32_t>(vertices_.size());
  cmd.firstIndex = static_cast<std::uint32_t>(indices_.size());
  cmd.indexCount = static_cast<std::uint32_t>(indices.size());
  cmd.clip = clip_;
  cmd.overscan = overscan_;
  hasOverscan_ = hasOverscan_ || overscan_;
  vertices_.insert(vertices_.end(), vertices.begin(), vertices.end());
  indices_.insert(indices_.end(), indices.begin(), indices.end());
  commands_.push_back(cmd);
}

void DrawList::AddQuad(const Sprite* sprite, Vec2 rasterSize, Vec2 bottomLeft, Vec2 bottomRight, Vec2 topLeft,
                       Color color, Vec2 uvMin, Vec2 uvMax) {
  const Vec2 topRight = bottomRight + (topLeft - bottomLeft);
  const Vertex v[4] = {{bottomLeft, {uvMin.x, uvMax.y}, color},
                       {bottomRight, {uvMax.x, uvMax.y}, color},
                       {topRight, {uvMax.x, uvMin.y}, color},
                       {topLeft, {uvMin.x, uvMin.y}, color}};
  static constexpr std::uint32_t kQuad[6] = {0, 1, 2, 0, 2, 3};
  AddMesh(sprite, rasterSize, v, kQuad);
}

void DrawList::AddText(TextRun run) {
  if (run.text.empty()) return;
  DrawCommand cmd;
  cmd.kind = DrawCommand::Kind::Text;
  cmd.text = static_cast<std::uint32_t>(texts_.size());
  cmd.clip = clip_;
  cmd.overscan = overscan_;
  hasOverscan_ = hasOverscan_ || overscan_;
  texts_.push_back(std::move(run));
  commands_.push_back(cmd);
}

void DrawList::DigestCommand(Digester& d, const DrawCommand& c) const {
  d.Value(c.kind);
  DigestRect(d, c.clip);
  d.Value(c.overscan);
  if (c.kind == DrawCommand::Kind::Text) {
    const TextRun& t = texts_[c.text];
    d.Text(t.text);
    d.Text(t.font);
    d.Value(t.style);
    d.Value(t.fontSize);
    d.Value(t.scale);
    d.Value(t.color);
    d.Value(t.box);
    d.Value(t.alignment);
    d.Value(t.wrap);
    d.Value(t.truncateVertical);
    d.Value(t.lineSpacing);
    d.Value(t.outlineColor.has_value());
    if (t.outlineColor) d.Value(*t.outlineColor);
    d.Value(t.outlineDistance);
    return;
  }
  d.Value(c.sprite);
  d.Value(c.rasterSize);
  d.Value(c.indexCount);
  for (std::uint32_t i = 0; i < c.indexCount; ++i) {
    const std::uint32_t index = indices_[c.firstIndex + i];
    d.Value(index);
  }
  d.Bytes(vertices_.data() + c.firstVertex, sizeof(Vertex) * VertexCount(c));
}

std::uint32_t DrawList::VertexCount(const DrawCommand& c) const {
  // The vertices of a command follow each other; the largest index bounds them.
  std::uint32_t count = 0;
  for (std::uint32_t i = 0; i < c.indexCount; ++i) count = std::max(count, indices_[c.firstIndex + i] + 1);
  return count;
}

std::uint64_t DrawList::CommandDigest(std::size_t index) const {
  Digester d;
  DigestCommand(d, commands_[index]);
  return d.Result();
}

std::uint64_t DrawList::Digest() const {
  Digester d;
  d.Value(background);
  for (const DrawCommand& c : commands_) DigestCommand(d, c);
  return d.Result();
}

}  // namespace engine
