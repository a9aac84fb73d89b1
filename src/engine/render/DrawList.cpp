/*
 * Collects one frame's meshes and texts into flat arrays and hashes them, so that frames can be
 * compared by number. Each added command takes the clip and overscan set at that moment and gets
 * an entry in contents_ at the same index; digests are worked out later, on demand. Clear starts
 * the next frame but keeps the remembered meshes and the text runs, which are then reused by their
 * place in the frame.
 */
#include "engine/render/DrawList.h"

#include <algorithm>
#include <cstring>

namespace engine {

// A multiplicative hash over raw bytes, eight at a time: a frame's list is tens of kilobytes of
// vertices, hashed every frame, and plenty tells two frames apart.
class Digester {
 public:
  void Bytes(const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (; size >= 8; p += 8, size -= 8) {
      std::uint64_t word;
      std::memcpy(&word, p, 8);
      Mix(word);
    }
    if (size > 0) {
      std::uint64_t word = 0;
      std::memcpy(&word, p, size);
      // At most 7 bytes remain, so on a little-endian machine the top byte is free for their
      // count: one zero byte and two zero bytes mix in as different words.
      Mix(word ^ (static_cast<std::uint64_t>(size) << 56));
    }
  }
  template <typename T>
  void Value(const T& value) {
    // Hashes the object's raw bytes, so T must be trivially copyable and without padding, whose
    // content is unspecified.
    Bytes(&value, sizeof(T));
  }
  void Text(const std::string& s) {
    // The length goes first so that "ab" then "c" does not feed the same bytes as "a" then "bc".
    Value(s.size());
    Bytes(s.data(), s.size());
  }
  std::uint64_t Result() const {
    std::uint64_t h = hash_;
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    return h;
  }

 private:
  void Mix(std::uint64_t word) {
    hash_ = (hash_ ^ word) * 0x9e3779b97f4a7c15ull;
    hash_ ^= hash_ >> 29;
  }

  std::uint64_t hash_ = 14695981039346656037ull;
};

namespace {

void DigestRect(Digester& d, const std::optional<Rect>& r) {
  // The flag tells no clip apart from a clip that is all zeros.
  d.Value(r.has_value());
  if (r) d.Value(*r);
}

}  // namespace

DrawList::DrawList(const DrawList& other) {
  *this = other;
}

DrawList& DrawList::operator=(const DrawList& other) {
  // Without this, assign below would be given iterators into the very vector it overwrites.
  if (this == &other) return *this;
  background = other.background;
  commands_ = other.commands_;
  vertices_ = other.vertices_;
  indices_ = other.indices_;
  texts_.assign(other.texts_.begin(), other.texts_.begin() + static_cast<std::ptrdiff_t>(other.textCount_));
  textCount_ = other.textCount_;
  contents_ = other.contents_;
  digests_ = other.digests_;
  remembered_.clear();
  rememberedPlace_ = 0;
  clip_ = other.clip_;
  overscan_ = other.overscan_;
  hasOverscan_ = other.hasOverscan_;
  return *this;
}

void DrawList::Clear() {
  commands_.clear();
  vertices_.clear();
  indices_.clear();
  textCount_ = 0;
  contents_.clear();
  digests_.clear();
  // Only the place goes back; remembered_ stays for the next frame to match against.
  rememberedPlace_ = 0;
  clip_.reset();
  overscan_ = false;
  hasOverscan_ = false;
  background = Color::Black();
}

void DrawList::AddMesh(const Sprite* sprite, Vec2 rasterSize, std::span<const Vertex> vertices,
                       std::span<const std::uint32_t> indices) {
  AddMeshWithDigest(sprite, rasterSize, vertices, indices, std::nullopt);
}

void DrawList::AddMeshWithDigest(const Sprite* sprite, Vec2 rasterSize, std::span<const Vertex> vertices,
                                 std::span<const std::uint32_t> indices,
                                 std::optional<std::uint64_t> content) {
  if (vertices.empty() || indices.empty()) return;
  DrawCommand cmd;
  cmd.kind = DrawCommand::Kind::Mesh;
  cmd.sprite = sprite;
  cmd.rasterSize = rasterSize;
  // Offsets are read before the insert. After one quad the next mesh gets firstVertex 4 and
  // firstIndex 6, while its own indices still start from 0.
  cmd.firstVertex = static_cast<std::uint32_t>(vertices_.size());
  cmd.firstIndex = static_cast<std::uint32_t>(indices_.size());
  cmd.indexCount = static_cast<std::uint32_t>(indices.size());
  cmd.clip = clip_;
  cmd.overscan = overscan_;
  hasOverscan_ = hasOverscan_ || overscan_;
  vertices_.insert(vertices_.end(), vertices.begin(), vertices.end());
  indices_.insert(indices_.end(), indices.begin(), indices.end());
  commands_.push_back(cmd);
  contents_.push_back(content);
}

// On a miss the place does not move, so the AddRememberedMesh that follows overwrites the entry
// that failed to match.
bool DrawList::AddRemembered(std::span<const std::byte> key) {
  if (rememberedPlace_ >= remembered_.size()) return false;
  const RememberedMesh& m = remembered_[rememberedPlace_];
  if (m.key.size() != key.size() || std::memcmp(m.key.data(), key.data(), key.size()) != 0) return false;
  ++rememberedPlace_;
  AddMeshWithDigest(m.sprite, m.rasterSize, m.vertices, m.indices, m.content);
  return true;
}

void DrawList::AddRememberedMesh(std::span<const std::byte> key, const Sprite* sprite, Vec2 rasterSize,
                                 std::span<const Vertex> vertices, std::span<const std::uint32_t> indices) {
  if (rememberedPlace_ >= remembered_.size()) remembered_.resize(rememberedPlace_ + 1);
  // The place advances even for an empty mesh, which adds no command, so the meshes after it keep
  // their places.
  RememberedMesh& m = remembered_[rememberedPlace_++];
  m.key.assign(key.begin(), key.end());
  m.sprite = sprite;
  m.rasterSize = rasterSize;
  m.vertices.assign(vertices.begin(), vertices.end());
  m.indices.assign(indices.begin(), indices.end());
  // Hashed once here; later hits pass the stored digest on instead of hashing the vertices again.
  m.content = MeshDigest(sprite, rasterSize, vertices, indices);
  AddMeshWithDigest(sprite, rasterSize, vertices, indices, m.content);
}

void DrawList::AddQuad(const Sprite* sprite, Vec2 rasterSize, Vec2 bottomLeft, Vec2 bottomRight, Vec2 topLeft,
                       Color color, Vec2 uvMin, Vec2 uvMax) {
  // Corners (0,0), (10,0) and (0,5) give (10,5).
  const Vec2 topRight = bottomRight + (topLeft - bottomLeft);
  // Positions run upwards but v runs down the image, so the bottom corners take uvMax.y.
  const Vertex v[4] = {{bottomLeft, {uvMin.x, uvMax.y}, color},
                       {bottomRight, {uvMax.x, uvMax.y}, color},
                       {topRight, {uvMax.x, uvMin.y}, color},
                       {topLeft, {uvMin.x, uvMin.y}, color}};
  static constexpr std::uint32_t kQuad[6] = {0, 1, 2, 0, 2, 3};
  AddMesh(sprite, rasterSize, v, kQuad);
}

void DrawList::AddText(TextRun run) {
  TextToFill() = std::move(run);
  AddFilledText();
}

TextRun& DrawList::TextToFill() {
  // textCount_ does not move here: asking again before AddFilledText gives the same run, emptied.
  // The reference holds only until texts_ grows.
  if (textCount_ == texts_.size()) return texts_.emplace_back();
  TextRun& run = texts_[textCount_];
  // The strings are moved out around the reset, since assigning a fresh run would lose their
  // storage.
  std::string text = std::move(run.text);
  std::string font = std::move(run.font);
  text.clear();
  font.clear();
  run = TextRun{};
  run.text = std::move(text);
  run.font = std::move(font);
  return run;
}

void DrawList::AddFilledText() {
  // An empty text adds no command and its run is handed out again next time.
  if (textCount_ >= texts_.size() || texts_[textCount_].text.empty()) return;
  DrawCommand cmd;
  cmd.kind = DrawCommand::Kind::Text;
  cmd.text = static_cast<std::uint32_t>(textCount_++);
  cmd.clip = clip_;
  cmd.overscan = overscan_;
  hasOverscan_ = hasOverscan_ || overscan_;
  commands_.push_back(cmd);
  contents_.push_back(std::nullopt);
}

std::uint64_t DrawList::ContentDigest(const DrawCommand& c) const {
  if (c.kind == DrawCommand::Kind::Mesh) {
    return MeshDigest(c.sprite, c.rasterSize, {vertices_.data() + c.firstVertex, VertexCount(c)},
                      {indices_.data() + c.firstIndex, c.indexCount});
  }
  Digester d;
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
  return d.Result();
}

std::uint64_t DrawList::MeshDigest(const Sprite* sprite, Vec2 rasterSize, std::span<const Vertex> vertices,
                                   std::span<const std::uint32_t> indices) const {
  Digester d;
  // The sprite counts by its address, not by what its image holds.
  d.Value(sprite);
  d.Value(rasterSize);
  d.Value(indices.size());
  d.Bytes(indices.data(), indices.size_bytes());
  // Only the vertices the indices reach belong to the mesh.
  std::uint32_t used = 0;
  // Indices 0, 1, 2, 0, 2, 3 give 4. Spare vertices are left out, as VertexCount does, so both
  // ways to a mesh's digest agree.
  for (std::uint32_t i : indices) used = std::max(used, i + 1);
  d.Bytes(vertices.data(), sizeof(Vertex) * std::min<std::size_t>(used, vertices.size()));
  return d.Result();
}

std::uint32_t DrawList::VertexCount(const DrawCommand& c) const {
  // The vertices of a command follow each other; the largest index bounds them.
  std::uint32_t count = 0;
  for (std::uint32_t i = 0; i < c.indexCount; ++i) count = std::max(count, indices_[c.firstIndex + i] + 1);
  return count;
}

// Fills digests_ in order up to index, which must be below the command count. Though const, it
// writes that cache, so concurrent calls need a lock.
std::uint64_t DrawList::CommandDigest(std::size_t index) const {
  // Digest and the renderer's damage both ask for every command of a frame: each is worked out once.
  for (std::size_t i = digests_.size(); i <= index; ++i) {
    const DrawCommand& c = commands_[i];
    Digester d;
    d.Value(c.kind);
    DigestRect(d, c.clip);
    d.Value(c.overscan);
    // Offsets into the shared arrays are not hashed, so a mesh that merely moved within them keeps
    // its digest.
    d.Value(contents_[i] ? *contents_[i] : ContentDigest(c));
    digests_.push_back(d.Result());
  }
  return digests_[index];
}

std::uint64_t DrawList::Digest() const {
  Digester d;
  d.Value(background);
  // Commands go in by drawing order, so swapping two different ones changes the result.
  d.Value(commands_.size());
  for (std::size_t i = 0; i < commands_.size(); ++i) d.Value(CommandDigest(i));
  return d.Result();
}

}  // namespace engine
