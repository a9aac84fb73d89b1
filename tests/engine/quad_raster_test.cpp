#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/render/QuadRaster.h"

namespace {

using engine::AffineQuad;
using engine::PixelBox;
using engine::QuadCorner;
using engine::TexelImage;

constexpr std::array<int, 6> kTwoTriangles{0, 1, 2, 2, 1, 3};

// Corners in the order the draw list makes them: top left, top right, bottom left, bottom right.
std::array<QuadCorner, 4> Corners(engine::Vec2 center, float halfWidth, float halfHeight, float turn,
                                  bool mirrored = false) {
  const float c = std::cos(turn);
  const float s = std::sin(turn);
  const auto at = [&](float x, float y) {
    return engine::Vec2{center.x + x * c - y * s, center.y + x * s + y * c};
  };
  const float u0 = mirrored ? 1.0f : 0.0f;
  const float u1 = mirrored ? 0.0f : 1.0f;
  return {QuadCorner{at(-halfWidth, -halfHeight), {u0, 0}}, QuadCorner{at(halfWidth, -halfHeight), {u1, 0}},
          QuadCorner{at(-halfWidth, halfHeight), {u0, 1}}, QuadCorner{at(halfWidth, halfHeight), {u1, 1}}};
}

struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
  TexelImage View() const { return {pixels.data(), width, height, width}; }
};

// Every texel different, alpha included.
Image Noise(int width, int height) {
  Image image{width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width * height))};
  std::uint32_t state = 12345;
  for (std::uint32_t& p : image.pixels) {
    state = state * 1664525u + 1013904223u;
    p = state;
  }
  return image;
}

std::vector<std::uint32_t> Raster(const AffineQuad& quad, std::uint32_t color, const TexelImage* texture,
                                  const PixelBox& area) {
  std::vector<std::uint32_t> out(static_cast<std::size_t>(area.Area()), 0xDEADBEEFu);
  engine::RasterQuad(quad, color, texture, area, out.data(), area.x1 - area.x0);
  return out;
}

TEST(QuadRasterTest, FindsParallelogramsAndNothingElse) {
  struct Case {
    const char* what;
    std::array<QuadCorner, 4> corners;
    std::array<int, 6> indices;
    bool found;
  };
  std::array<QuadCorner, 4> trapezoid = Corners({50, 50}, 20, 10, 0);
  trapezoid[1].position.x += 5;
  std::array<QuadCorner, 4> bentTexture = Corners({50, 50}, 20, 10, 0.3f);
  bentTexture[3].uv = {0.8f, 1.0f};
  const std::vector<Case> cases = {
      {"upright", Corners({50, 50}, 20, 10, 0), kTwoTriangles, true},
      {"turned", Corners({50, 50}, 20, 10, 0.7f), kTwoTriangles, true},
      {"mirrored", Corners({50, 50}, 20, 10, 2.0f, true), kTwoTriangles, true},
      {"split along the other diagonal", Corners({50, 50}, 20, 10, 0.2f), {0, 1, 3, 0, 3, 2}, true},
      {"a trapezoid", trapezoid, kTwoTriangles, false},
      {"a texture not following the shape", bentTexture, kTwoTriangles, false},
      {"two triangles on one edge", Corners({50, 50}, 20, 10, 0), {0, 1, 2, 0, 1, 3}, false},
      {"a corner left out", Corners({50, 50}, 20, 10, 0), {0, 1, 2, 2, 1, 0}, false},
      {"an index out of range", Corners({50, 50}, 20, 10, 0), {0, 1, 2, 2, 1, 4}, false},
      {"flat", Corners({50, 50}, 20, 0, 0), kTwoTriangles, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(engine::FindAffineQuad(c.corners, c.indices).has_value(), c.found) << c.what;
}

TEST(QuadRasterTest, AnUprightQuadOnWholePixelsCoversExactlyThemWithItsTexelsTinted) {
  // A 4x2 texture drawn one texel to a pixel at (10, 5).
  const Image image{4,
                    2,
                    {0xFF102030u, 0xFF405060u, 0x80708090u, 0x00000000u,  //
                     0xFFFFFFFFu, 0xFF000000u, 0xFF808080u, 0xFF0000FFu}};
  const std::optional<AffineQuad> quad = engine::FindAffineQuad(Corners({12, 6}, 2, 1, 0), kTwoTriangles);
  ASSERT_TRUE(quad);
  const TexelImage texture = image.View();
  const PixelBox area{8, 4, 16, 8};
  const std::vector<std::uint32_t> plain = Raster(*quad, 0xFFFFFFFFu, &texture, area);
  const std::vector<std::uint32_t> tinted = Raster(*quad, 0x80FF0000u, &texture, area);
  for (int y = area.y0; y < area.y1; ++y) {
    for (int x = area.x0; x < area.x1; ++x) {
      const std::size_t i = static_cast<std::size_t>((y - area.y0) * 8 + (x - area.x0));
      const bool inside = x >= 10 && x < 14 && y >= 5 && y < 7;
      if (!inside) {
        EXPECT_EQ(plain[i], 0u) << x << "," << y;
        continue;
      }
      const std::uint32_t texel = image.pixels[static_cast<std::size_t>((y - 5) * 4 + (x - 10))];
      EXPECT_EQ(plain[i], texel) << x << "," << y;
      // Half the alpha, red kept, green and blue gone.
      const std::uint32_t alpha = ((texel >> 24) * 128 + 127) / 255;
      EXPECT_NEAR(static_cast<double>(tinted[i] >> 24), static_cast<double>(alpha), 1.0) << x << "," << y;
      EXPECT_EQ((tinted[i] >> 16) & 0xFF, (texel >> 16) & 0xFF);
      EXPECT_EQ(tinted[i] & 0xFFFF, 0u);
    }
  }
  // Without a texture the quad is its colour.
  const std::vector<std::uint32_t> filled = Raster(*quad, 0xFF00FF00u, nullptr, {10, 5, 14, 7});
  EXPECT_EQ(filled, std::vector<std::uint32_t>(8, 0xFF00FF00u));
}

// A quad is often drawn in pieces (the parts of a frame that changed): every piece must hold the
// pixels the whole has there, or seams would show where pieces meet.
TEST(QuadRasterTest, AQuadDrawnInPiecesIsTheQuadDrawnWhole) {
  const Image image = Noise(37, 23);
  const TexelImage texture = image.View();
  struct Case {
    const char* what;
    std::array<QuadCorner, 4> corners;
  };
  const std::vector<Case> cases = {
      {"upright, shrunk, at fractions of a pixel", Corners({40.3f, 30.7f}, 15.2f, 9.6f, 0)},
      {"upright, grown", Corners({40, 30}, 33.0f, 21.5f, 0)},
      {"turned", Corners({41.2f, 29.9f}, 25.0f, 12.0f, 0.61f)},
      {"turned and mirrored", Corners({40, 30}, 18.0f, 24.0f, -2.3f, true)},
  };
  const PixelBox whole{0, 0, 80, 60};
  for (const Case& c : cases) {
    const std::optional<AffineQuad> quad = engine::FindAffineQuad(c.corners, kTwoTriangles);
    ASSERT_TRUE(quad) << c.what;
    for (const std::uint32_t color : {0xFFFFFFFFu, 0xB0FF8040u}) {
      const std::vector<std::uint32_t> all = Raster(*quad, color, &texture, whole);
      int inside = 0;
      for (const std::uint32_t p : all) inside += p != 0 ? 1 : 0;
      EXPECT_GT(inside, 100) << c.what;
      for (const PixelBox piece : {PixelBox{0, 0, 41, 60}, PixelBox{41, 0, 80, 31}, PixelBox{41, 31, 80, 60},
                                   PixelBox{17, 13, 18, 47}, PixelBox{3, 29, 77, 30}}) {
        const std::vector<std::uint32_t> part = Raster(*quad, color, &texture, piece);
        int differing = 0;
        for (int y = piece.y0; y < piece.y1; ++y)
          for (int x = piece.x0; x < piece.x1; ++x)
            differing +=
                part[static_cast<std::size_t>((y - piece.y0) * (piece.x1 - piece.x0) + (x - piece.x0))] !=
                        all[static_cast<std::size_t>(y * 80 + x)]
                    ? 1
                    : 0;
        EXPECT_EQ(differing, 0) << c.what << ", piece at " << piece.x0 << "," << piece.y0;
      }
    }
  }
}

// Sampled with plain arithmetic in doubles, a pixel of the quad comes out within a step of
// rounding of what the rasteriser makes, in every channel; the corners of the texture show at the
// quad's corners.
TEST(QuadRasterTest, SamplesTheTextureBilinearlyAcrossTheQuad) {
  const Image image = Noise(16, 12);
  const TexelImage texture = image.View();
  const std::array<QuadCorner, 4> corners = Corners({30.25f, 20.5f}, 14.0f, 9.0f, 0.35f);
  const std::optional<AffineQuad> quad = engine::FindAffineQuad(corners, kTwoTriangles);
  ASSERT_TRUE(quad);
  const PixelBox area{0, 0, 64, 48};
  const std::vector<std::uint32_t> out = Raster(*quad, 0xFFFFFFFFu, &texture, area);
  const double det = quad->edgeA.x * quad->edgeB.y - quad->edgeA.y * quad->edgeB.x;
  int checked = 0;
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 64; ++x) {
      const double dx = x + 0.5 - quad->origin.x;
      const double dy = y + 0.5 - quad->origin.y;
      const double s = (dx * quad->edgeB.y - dy * quad->edgeB.x) / det;
      const double t = (dy * quad->edgeA.x - dx * quad->edgeA.y) / det;
      // Pixels right at the edge may go either way.
      if (std::min({s, t, 1 - s, 1 - t}) < 1e-3 && std::max({-s, -t, s - 1, t - 1}) < 1e-3) continue;
      const std::uint32_t got = out[static_cast<std::size_t>(y * 64 + x)];
      if (s < 0 || s >= 1 || t < 0 || t >= 1) {
        EXPECT_EQ(got, 0u) << x << "," << y;
        continue;
      }
      const double u = (quad->uvOrigin.x + s * quad->uvA.x + t * quad->uvB.x) * 16 - 0.5;
      const double v = (quad->uvOrigin.y + s * quad->uvA.y + t * quad->uvB.y) * 12 - 0.5;
      const int iu = static_cast<int>(std::floor(u));
      const int iv = static_cast<int>(std::floor(v));
      const double fu = u - iu;
      const double fv = v - iv;
      const auto texel = [&](int tx, int ty, int shift) {
        tx = std::clamp(tx, 0, 15);
        ty = std::clamp(ty, 0, 11);
        return static_cast<double>((image.pixels[static_cast<std::size_t>(ty * 16 + tx)] >> shift) & 0xFF);
      };
      for (const int shift : {0, 8, 16, 24}) {
        const double expected =
            (texel(iu, iv, shift) * (1 - fv) + texel(iu, iv + 1, shift) * fv) * (1 - fu) +
            (texel(iu + 1, iv, shift) * (1 - fv) + texel(iu + 1, iv + 1, shift) * fv) * fu;
        EXPECT_NEAR(static_cast<double>((got >> shift) & 0xFF), expected, 3.0)
            << x << "," << y << " >> " << shift;
      }
      ++checked;
    }
  }
  EXPECT_GT(checked, 300);
}

// The blend a software window's copies make, worked out channel by channel.
TEST(QuadRasterTest, BlendsOverATargetAsSoftwareCopiesDo) {
  struct Case {
    const char* what;
    std::uint32_t source;
    std::uint32_t target;
    std::uint32_t expected;
  };
  const std::vector<Case> cases = {
      {"clear leaves the target", 0x00FFFFFFu, 0xFF102030u, 0xFF102030u},
      {"opaque replaces it", 0xFF405060u, 0x80102030u, 0xFF405060u},
      // Colours 0xFF * 0x80 >> 8 = 0x7F over 0; alpha 0x80 * 0xFF >> 8 = 0x7F, plus 0xFF * 0x7F >> 8 = 0x7E.
      {"half over black", 0x80FFFFFFu, 0xFF000000u, 0xFD7F7F7Fu},
      {"half over white", 0x80000000u, 0xFFFFFFFFu, 0xFD7E7E7Eu},
      // Red 0x10 * 0x40 >> 8 = 0x04 plus 0xF0 * 0xBF >> 8 = 0xB3, green 0x08 + 0xA7, blue 0x0C + 0x9B;
      // alpha 0x40 * 0xFF >> 8 = 0x3F over none.
      {"a quarter over colour, target see-through", 0x40102030u, 0x00F0E0D0u, 0x3FB7AFA7u},
  };
  for (const Case& c : cases) EXPECT_EQ(engine::BlendOver(c.source, c.target), c.expected) << c.what;
}

// Blending a quad in place is rastering it into a clear buffer and blending that over the target,
// pixel for pixel, and the pixels it leaves clear keep whatever they held.
TEST(QuadRasterTest, AQuadBlendedInPlaceIsTheQuadRasteredThenBlended) {
  const Image image = Noise(29, 31);
  const TexelImage texture = image.View();
  const PixelBox area{3, 2, 77, 58};
  const Image backdrop = Noise(area.x1 - area.x0, area.y1 - area.y0 + 5);
  for (const std::array<QuadCorner, 4>& corners :
       {Corners({40.3f, 30.7f}, 22.0f, 14.0f, 0.45f), Corners({41, 29}, 18.0f, 26.0f, -2.3f, true),
        Corners({40, 30}, 20.0f, 12.0f, 0)}) {
    const std::optional<AffineQuad> quad = engine::FindAffineQuad(corners, kTwoTriangles);
    ASSERT_TRUE(quad);
    for (const TexelImage* source : {&texture, static_cast<const TexelImage*>(nullptr)}) {
      for (const std::uint32_t color : {0xFFFFFFFFu, 0x90FF8040u}) {
        const std::vector<std::uint32_t> rastered = Raster(*quad, color, source, area);
        std::vector<std::uint32_t> blended(
            backdrop.pixels.begin(), backdrop.pixels.begin() + static_cast<std::ptrdiff_t>(area.Area()));
        engine::BlendQuad(*quad, color, source, area, blended.data(), area.x1 - area.x0);
        int differing = 0;
        int untouched = 0;
        for (std::size_t i = 0; i < blended.size(); ++i) {
          differing += blended[i] != engine::BlendOver(rastered[i], backdrop.pixels[i]) ? 1 : 0;
          untouched += rastered[i] == 0 && blended[i] == backdrop.pixels[i] ? 1 : 0;
        }
        EXPECT_EQ(differing, 0) << "colour " << std::hex << color;
        EXPECT_GT(untouched, 100) << "outside the quad";
      }
    }
  }
}

// A one-colour image keeps its alphas apart, and a turned quad sampled from them alone comes out
// as sampled from all four channels. An image in two colours is left as it was.
TEST(QuadRasterTest, AOneColourImageSamplesTheSameFromItsAlphasAlone) {
  Image glow = Noise(33, 27);
  for (std::uint32_t& p : glow.pixels) p = (p & 0xFF000000u) | 0x00F0C080u;
  for (std::size_t i = 0; i < glow.pixels.size(); i += 3) glow.pixels[i] = 0;  // clear, and black
  std::vector<std::uint8_t> alphas;
  const std::optional<std::uint32_t> colour =
      engine::KeepOneColour(glow.pixels.data(), glow.width, glow.height, glow.width, alphas);
  ASSERT_EQ(colour, 0x00F0C080u);
  ASSERT_EQ(alphas.size(), glow.pixels.size());
  for (std::size_t i = 0; i < glow.pixels.size(); ++i) {
    EXPECT_EQ(glow.pixels[i] & 0x00FFFFFFu, 0x00F0C080u) << "texel " << i << " took the colour";
    EXPECT_EQ(alphas[i], glow.pixels[i] >> 24) << "texel " << i;
  }
  const TexelImage four = glow.View();
  const TexelImage one{glow.pixels.data(), glow.width, glow.height, glow.width, alphas.data(), *colour};
  const PixelBox area{0, 0, 80, 60};
  for (const std::array<QuadCorner, 4>& corners :
       {Corners({40.3f, 30.7f}, 30.0f, 21.0f, 0.8f), Corners({38, 31}, 12.0f, 40.0f, 2.9f, true)}) {
    const std::optional<AffineQuad> quad = engine::FindAffineQuad(corners, kTwoTriangles);
    ASSERT_TRUE(quad);
    for (const std::uint32_t color : {0xFFFFFFFFu, 0x66A6EBB0u}) {
      const Image backdrop = Noise(80, 60);
      std::vector<std::uint32_t> fromFour = backdrop.pixels;
      std::vector<std::uint32_t> fromOne = backdrop.pixels;
      engine::BlendQuad(*quad, color, &four, area, fromFour.data(), 80);
      engine::BlendQuad(*quad, color, &one, area, fromOne.data(), 80);
      EXPECT_EQ(fromOne, fromFour) << "colour " << std::hex << color;
      EXPECT_NE(fromOne, backdrop.pixels);
    }
  }

  Image twoColours = glow;
  twoColours.pixels[5] = 0xFF000000u;
  const std::vector<std::uint32_t> before = twoColours.pixels;
  std::vector<std::uint8_t> none;
  EXPECT_FALSE(engine::KeepOneColour(twoColours.pixels.data(), twoColours.width, twoColours.height,
                                     twoColours.width, none));
  EXPECT_EQ(twoColours.pixels, before);
}

// A blended fill, as a software window fills a rectangle: each channel d * (255 - a) / 255 plus
// c * a / 255, alpha d * (255 - a) / 255 + a, rounding down; rows wider than a few pixels take
// the same numbers as the last few.
TEST(QuadRasterTest, FillsBlendedAsSoftwareFillsDo) {
  struct Case {
    const char* what;
    std::uint32_t color;
    std::uint32_t target;
    std::uint32_t expected;
  };
  const std::vector<Case> cases = {
      {"clear changes nothing", 0x00FFFFFFu, 0xFF102030u, 0xFF102030u},
      {"opaque replaces", 0xFF405060u, 0x80102030u, 0xFF405060u},
      // 0xFF * 0x80 / 255 = 0x80 over black; alpha 0xFF * 0x7F / 255 = 0x7F plus 0x80.
      {"half white over black", 0x80FFFFFFu, 0xFF000000u, 0xFF808080u},
      // Red 0xF0 * 0x66 / 255 = 0x60 plus 0x2E * 0x99 / 255 = 0x1B; green 0x80 * 0x66 / 255 = 0x33
      // plus 0x3A * 0x99 / 255 = 0x22; blue 0x10 * 0x66 / 255 = 0x06 plus 0x59 * 0x99 / 255 = 0x35.
      {"a veil", 0x992E3A59u, 0x00F08010u, 0x997B553Bu},
  };
  for (const Case& c : cases) {
    std::vector<std::uint32_t> row(9, c.target);
    engine::BlendFill(c.color, row.data(), 9, 9, 1);
    for (std::size_t x = 0; x < row.size(); ++x) EXPECT_EQ(row[x], c.expected) << c.what << ", pixel " << x;
  }
  // Within the rectangle only.
  std::vector<std::uint32_t> block(4 * 3, 0xFF000000u);
  engine::BlendFill(0xFFFFFFFFu, block.data() + 4 + 1, 4, 2, 1);
  EXPECT_EQ(block, (std::vector<std::uint32_t>{0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u,  //
                                               0xFF000000u, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFF000000u,  //
                                               0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u}));
}

}  // namespace
