#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Digester;
class Sprite;

// Positions are reference pixels (origin bottom-left, y up); uv follows image rows (v = 0 at the
// top of the sprite).
struct Vertex {
  Vec2 position;
  Vec2 uv;
  Color color;
};

enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};

enum class FontStyle { Normal, Bold };

// One text box to lay out and draw. The backend breaks lines and places them; the interface only
// says where the box is. Rotation is not applied to text.
struct TextRun {
  std::string text;
  std::string font;  // family name; empty: the default face
  FontStyle style = FontStyle::Normal;
  int fontSize = 14;   // in reference pixels at scale 1
  float scale = 1.0f;  // the box's accumulated scale; the glyphs grow with it
  Color color;
  Rect box;  // reference pixels, already scaled
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool wrap = true;
  bool truncateVertical = true;
  float lineSpacing = 1.0f;
  std::optional<Color> outlineColor;
  Vec2 outlineDistance{1.0f, -1.0f};
};

struct DrawCommand {
  enum class Kind { Mesh, Text };
  Kind kind = Kind::Mesh;
  // Mesh: triangles over `sprite` (none: plain colour). rasterSize is how large, in reference
  // pixels, the whole sprite appears where it is drawn, so vector art is rasterised at that size.
  const Sprite* sprite = nullptr;
  Vec2 rasterSize{};
  std::uint32_t firstVertex = 0;
  std::uint32_t firstIndex = 0;
  std::uint32_t indexCount = 0;
  // Text: index into Texts().
  std::uint32_t text = 0;
  std::optional<Rect> clip;  // reference pixels
  // Drawn wherever the output reaches, bars around the reference area included (the scene world);
  // otherwise kept inside the reference area (the interface).
  bool overscan = false;
};

// The draw data of one frame, in painter's order. Built by the interface and the world cameras,
// consumed by a Renderer; sprites are observed, valid until the end of the frame.
class DrawList {
 public:
  DrawList() = default;
  // A copy draws the same and digests the same; what the list remembers for its next frame stays
  // behind (a renderer keeps a copy of each frame it draws).
  DrawList(const DrawList& other);
  DrawList& operator=(const DrawList& other);
  DrawList(DrawList&&) = default;
  DrawList& operator=(DrawList&&) = default;

  void Clear();

  Color background = Color::Black();

  // Subsequent commands are clipped to this rectangle (or not at all).
  void SetClip(std::optional<Rect> clip) { clip_ = clip; }
  std::optional<Rect> Clip() const { return clip_; }
  // Subsequent commands may draw beyond the reference area, over a window's bars.
  void SetOverscan(bool overscan) { overscan_ = overscan; }
  bool Overscan() const { return overscan_; }
  // Whether any command does: the background then fills the whole output.
  bool HasOverscan() const { return hasOverscan_; }

  // Indices are relative to the given vertices.
  void AddMesh(const Sprite* sprite, Vec2 rasterSize, std::span<const Vertex> vertices,
               std::span<const std::uint32_t> indices);
  // A parallelogram given by three corners in order bottom-left, bottom-right, top-left.
  void AddQuad(const Sprite* sprite, Vec2 rasterSize, Vec2 bottomLeft, Vec2 bottomRight, Vec2 topLeft,
               Color color, Vec2 uvMin = {0, 0}, Vec2 uvMax = {1, 1});
  void AddText(TextRun run);
  // A text run to fill in place, then added with AddFilledText: a fresh run whose strings keep the
  // storage the run at this place had a frame before, so a frame's texts cost no allocation.
  TextRun& TextToFill();
  void AddFilledText();

  // Meshes remembered between frames, by what they were made from. A graphic that builds its
  // mesh from a few inputs puts them in `key` (every input, padding zeroed) and asks for the mesh
  // it added from the same key at the same place of the frame before: when there is one it is
  // added again and true returned; otherwise it builds the mesh and adds it with AddRememberedMesh.
  // A place is the count of such asks since Clear, so a list built afresh remembers nothing.
  bool AddRemembered(std::span<const std::byte> key);
  void AddRememberedMesh(std::span<const std::byte> key, const Sprite* sprite, Vec2 rasterSize,
                         std::span<const Vertex> vertices, std::span<const std::uint32_t> indices);

  const std::vector<DrawCommand>& Commands() const { return commands_; }
  const std::vector<Vertex>& Vertices() const { return vertices_; }
  const std::vector<std::uint32_t>& Indices() const { return indices_; }
  std::span<const TextRun> Texts() const { return {texts_.data(), textCount_}; }
  bool Empty() const { return commands_.empty(); }

  // A digest of everything drawn; equal lists give equal digests, so a frame that would look the
  // same as the one on screen need not be drawn again.
  std::uint64_t Digest() const;
  // The same for one command alone.
  std::uint64_t CommandDigest(std::size_t index) const;
  // How many vertices, from its first, a mesh command uses.
  std::uint32_t VertexCount(const DrawCommand& command) const;

 private:
  // What a command shows besides where it is clipped: its sprite, size, indices and vertices, or
  // its text run.
  std::uint64_t ContentDigest(const DrawCommand& command) const;
  std::uint64_t MeshDigest(const Sprite* sprite, Vec2 rasterSize, std::span<const Vertex> vertices,
                           std::span<const std::uint32_t> indices) const;
  void AddMeshWithDigest(const Sprite* sprite, Vec2 rasterSize, std::span<const Vertex> vertices,
                         std::span<const std::uint32_t> indices, std::optional<std::uint64_t> content);

  struct RememberedMesh {
    std::vector<std::byte> key;
    const Sprite* sprite = nullptr;
    Vec2 rasterSize{};
    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> indices;
    std::uint64_t content = 0;
  };

  std::vector<DrawCommand> commands_;
  std::vector<Vertex> vertices_;
  std::vector<std::uint32_t> indices_;
  // The first textCount_ are this frame's; the rest are kept for their storage.
  std::vector<TextRun> texts_;
  std::size_t textCount_ = 0;
  // Per command: its content digest when known at the time it was added.
  std::vector<std::optional<std::uint64_t>> contents_;
  // Per command, worked out on first ask; commands are only ever appended until Clear.
  mutable std::vector<std::uint64_t> digests_;
  std::vector<RememberedMesh> remembered_;
  std::size_t rememberedPlace_ = 0;
  std::optional<Rect> clip_;
  bool overscan_ = false;
  bool hasOverscan_ = false;
};

}  // namespace engine
