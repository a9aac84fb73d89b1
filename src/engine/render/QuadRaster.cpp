#include "engine/render/QuadRaster.h"

#include <algorithm>
#include <cmath>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine {
namespace {

bool Near(Vec2 a, Vec2 b, float tolerance) {
  return std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance;
}

float Cross(Vec2 a, Vec2 b) {
  return a.x * b.y - a.y * b.x;
}

// Mixes two pixels channel by channel, `w` (0 to 256) of the way from `a` to `b`: red and blue,
// then alpha and green, each pair in one multiplication.
inline std::uint32_t Mix(std::uint32_t a, std::uint32_t b, std::uint32_t w) {
  const std::uint32_t rb = (((a & 0x00FF00FFu) * (256 - w) + (b & 0x00FF00FFu) * w) >> 8) & 0x00FF00FFu;
  const std::uint32_t ag =
      (((a >> 8) & 0x00FF00FFu) * (256 - w) + ((b >> 8) & 0x00FF00FFu) * w) & 0xFF00FF00u;
  return rb | ag;
}

inline std::uint32_t Scale(std::uint32_t channel, std::uint32_t by) {
  const std::uint32_t v = channel * by + 128;
  return (v + (v >> 8)) >> 8;
}

inline std::uint32_t Modulate(std::uint32_t p, std::uint32_t color) {
  const std::uint32_t a = Scale(p >> 24, color >> 24);
  const std::uint32_t r = Scale((p >> 16) & 0xFF, (color >> 16) & 0xFF);
  const std::uint32_t g = Scale((p >> 8) & 0xFF, (color >> 8) & 0xFF);
  const std::uint32_t b = Scale(p & 0xFF, color & 0xFF);
  return (a << 24) | (r << 16) | (g << 8) | b;
}

// floor without a library call (the values are texel positions, well within an int).
inline int Floor(float v) {
  const int i = static_cast<int>(v);
  return static_cast<float>(i) > v ? i - 1 : i;
}

// Bilinear sampling: the two rows mixed in each column first, then the two columns. Every channel
// comes out as (a * (256 - w) + b * w) >> 8 at each step, whichever way it is worked out.
inline std::uint32_t Bilinear(const std::uint32_t* ra, const std::uint32_t* rb, int xa, int xb,
                              std::uint32_t wu, std::uint32_t wv) {
  return Mix(Mix(ra[xa], rb[xa], wv), Mix(ra[xb], rb[xb], wv), wu);
}

#if defined(__SSE2__)
// The same for neighbouring columns xa and xa + 1, four channels at once.
inline std::uint32_t BilinearPair(const std::uint32_t* ra, const std::uint32_t* rb, int xa, std::uint32_t wu,
                                  std::uint32_t wv) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i top = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(ra + xa));
  const __m128i bottom = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(rb + xa));
  // Each channel of a texel next to the same channel of the texel below it.
  const __m128i pairs = _mm_unpacklo_epi8(top, bottom);
  const __m128i rowWeights = _mm_set1_epi32(static_cast<int>((wv << 16) | (256 - wv)));
  const __m128i left = _mm_srli_epi32(_mm_madd_epi16(_mm_unpacklo_epi8(pairs, zero), rowWeights), 8);
  const __m128i right = _mm_srli_epi32(_mm_madd_epi16(_mm_unpackhi_epi8(pairs, zero), rowWeights), 8);
  const __m128i columns = _mm_packs_epi32(left, right);
  const __m128i sideBySide = _mm_unpacklo_epi16(columns, _mm_srli_si128(columns, 8));
  const __m128i columnWeights = _mm_set1_epi32(static_cast<int>((wu << 16) | (256 - wu)));
  const __m128i mixed = _mm_srli_epi32(_mm_madd_epi16(sideBySide, columnWeights), 8);
  const __m128i packed = _mm_packs_epi32(mixed, mixed);
  return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(packed, packed)));
}
#endif

inline std::uint32_t Sample(const std::uint32_t* ra, const std::uint32_t* rb, int iu, int lastX,
                            std::uint32_t wu, std::uint32_t wv) {
#if defined(__SSE2__)
  if (iu >= 0 && iu < lastX) return BilinearPair(ra, rb, iu, wu, wv);
#endif
  return Bilinear(ra, rb, std::clamp(iu, 0, lastX), std::clamp(iu + 1, 0, lastX), wu, wv);
}

}  // namespace

std::optional<AffineQuad> FindAffineQuad(const std::array<QuadCorner, 4>& corners,
                                         const std::array<int, 6>& indices) {
  for (const int i : indices)
    if (i < 0 || i > 3) return std::nullopt;
  // The corner opposite the first: the one whose position is the sum of the other two's edges.
  float extent = 0.0f;
  for (const QuadCorner& c : corners)
    extent = std::max({extent, std::abs(c.position.x - corners[0].position.x),
                       std::abs(c.position.y - corners[0].position.y)});
  const float tolerance = std::max(1e-3f, extent * 1e-4f);
  for (int opposite = 1; opposite < 4; ++opposite) {
    const int a = opposite == 1 ? 2 : 1;
    const int b = 6 - opposite - a;
    const QuadCorner& o = corners[0];
    const Vec2 edgeA = corners[a].position - o.position;
    const Vec2 edgeB = corners[b].position - o.position;
    if (!Near(corners[opposite].position, o.position + edgeA + edgeB, tolerance)) continue;
    const Vec2 uvA = corners[a].uv - o.uv;
    const Vec2 uvB = corners[b].uv - o.uv;
    if (!Near(corners[opposite].uv, o.uv + uvA + uvB, 1e-4f)) return std::nullopt;
    if (std::abs(Cross(edgeA, edgeB)) < 1e-6f) return std::nullopt;
    // The triangles must split the quad along one diagonal (0 to `opposite`, or a to b) and use
    // all four corners; two triangles on one edge would overlap and leave a corner out.
    const auto has = [](const int* tri, int v) { return tri[0] == v || tri[1] == v || tri[2] == v; };
    const int* first = indices.data();
    const int* second = indices.data() + 3;
    const auto bothHave = [&](int v, int w) {
      return has(first, v) && has(first, w) && has(second, v) && has(second, w);
    };
    if (bothHave(0, opposite) == bothHave(a, b)) return std::nullopt;
    bool used[4] = {false, false, false, false};
    for (const int i : indices) used[i] = true;
    if (!(used[0] && used[1] && used[2] && used[3])) return std::nullopt;
    return AffineQuad{o.position, edgeA, edgeB, o.uv, uvA, uvB};
  }
  return std::nullopt;
}

namespace {

// What RasterQuad works with: the quad's screen-to-quad map, its quad-to-texel map and the texture.
struct Sampler {
  // (s, t) of a pixel centre: the quad is where both lie in [0, 1).
  float sx = 0, sy = 0, s0 = 0;
  float tx = 0, ty = 0, t0 = 0;
  // Texel coordinates (texel centres at whole numbers) of quad point (s, t).
  float ux = 0, uy = 0, u0 = 0;
  float vx = 0, vy = 0, v0 = 0;
  const TexelImage* texture = nullptr;
  int lastX = 0;
  int lastY = 0;
  std::uint32_t color = 0;
  bool white = false;

  const std::uint32_t* Row(int v) const {
    return texture->pixels + static_cast<std::ptrdiff_t>(std::clamp(v, 0, lastY)) * texture->stride;
  }
  std::uint32_t Tint(std::uint32_t p) const { return white ? p : Modulate(p, color); }
};

Sampler MakeSampler(const AffineQuad& quad, std::uint32_t color, const TexelImage* texture) {
  Sampler m;
  const float det = Cross(quad.edgeA, quad.edgeB);
  m.sx = quad.edgeB.y / det;
  m.sy = -quad.edgeB.x / det;
  m.s0 = -(m.sx * quad.origin.x + m.sy * quad.origin.y);
  m.tx = -quad.edgeA.y / det;
  m.ty = quad.edgeA.x / det;
  m.t0 = -(m.tx * quad.origin.x + m.ty * quad.origin.y);
  const bool textured = texture && texture->pixels && texture->width > 0 && texture->height > 0;
  if (textured) {
    const float width = static_cast<float>(texture->width);
    const float height = static_cast<float>(texture->height);
    m.ux = quad.uvA.x * width;
    m.uy = quad.uvB.x * width;
    m.u0 = quad.uvOrigin.x * width - 0.5f;
    m.vx = quad.uvA.y * height;
    m.vy = quad.uvB.y * height;
    m.v0 = quad.uvOrigin.y * height - 0.5f;
    m.texture = texture;
    m.lastX = texture->width - 1;
    m.lastY = texture->height - 1;
  }
  m.color = color;
  m.white = color == 0xFFFFFFFFu;
  return m;
}

struct Column {
  int u = 0;  // the texel column left of the sample, and how far right of it (0 to 255)
  std::uint32_t w = 0;
  bool inside = false;
};

// An upright quad whose texture is upright too: what a pixel samples splits into a column part
// and a row part, each worked out once.
void RasterUpright(const Sampler& m, const PixelBox& area, std::uint32_t* out, int outStride, bool sAlongX) {
  thread_local std::vector<Column> columns;
  columns.resize(static_cast<std::size_t>(area.x1 - area.x0));
  for (int x = area.x0; x < area.x1; ++x) {
    const float cx = static_cast<float>(x) + 0.5f;
    const float q = sAlongX ? m.s0 + m.sx * cx : m.t0 + m.tx * cx;
    Column& c = columns[static_cast<std::size_t>(x - area.x0)];
    c.inside = q >= 0.0f && q < 1.0f;
    if (!m.texture) continue;
    const float u = m.u0 + (sAlongX ? m.ux : m.uy) * q;
    c.u = Floor(u);
    c.w = static_cast<std::uint32_t>((u - static_cast<float>(c.u)) * 256.0f);
  }
  for (int y = area.y0; y < area.y1; ++y) {
    std::uint32_t* row = out + static_cast<std::ptrdiff_t>(y - area.y0) * outStride;
    const float cy = static_cast<float>(y) + 0.5f;
    const float q = sAlongX ? m.t0 + m.ty * cy : m.s0 + m.sy * cy;
    const int count = area.x1 - area.x0;
    if (!(q >= 0.0f && q < 1.0f)) {
      std::fill(row, row + count, 0u);
      continue;
    }
    if (!m.texture) {
      for (int i = 0; i < count; ++i) row[i] = columns[static_cast<std::size_t>(i)].inside ? m.color : 0u;
      continue;
    }
    const float v = m.v0 + (sAlongX ? m.vy : m.vx) * q;
    const int iv = Floor(v);
    const auto wv = static_cast<std::uint32_t>((v - static_cast<float>(iv)) * 256.0f);
    const std::uint32_t* ra = m.Row(iv);
    const std::uint32_t* rb = m.Row(iv + 1);
    for (int i = 0; i < count; ++i) {
      const Column& c = columns[static_cast<std::size_t>(i)];
      if (!c.inside) {
        row[i] = 0;
        continue;
      }
      row[i] = m.Tint(Sample(ra, rb, c.u, m.lastX, c.w, wv));
    }
  }
}

// The pixels of row `cy` whose centres can lie in [0, 1) of q = q0 + qx * cx, widened by a pixel
// each way against rounding (each pixel is still tested on its own).
void NarrowToSpan(float q0, float qx, int& from, int& to) {
  if (qx == 0.0f) {
    if (!(q0 >= 0.0f && q0 < 1.0f)) to = from;
    return;
  }
  float a = (0.0f - q0) / qx;
  float b = (1.0f - q0) / qx;
  if (a > b) std::swap(a, b);
  // Pixel x has its centre at x + 0.5.
  const float lo = std::floor(a - 0.5f) - 1.0f;
  const float hi = std::ceil(b - 0.5f) + 2.0f;
  if (lo > static_cast<float>(from)) from = lo >= static_cast<float>(to) ? to : static_cast<int>(lo);
  if (hi < static_cast<float>(to)) to = hi <= static_cast<float>(from) ? from : static_cast<int>(hi);
}

void RasterAny(const Sampler& m, const PixelBox& area, std::uint32_t* out, int outStride) {
  for (int y = area.y0; y < area.y1; ++y) {
    std::uint32_t* row = out + static_cast<std::ptrdiff_t>(y - area.y0) * outStride;
    const float cy = static_cast<float>(y) + 0.5f;
    const float sRow = m.s0 + m.sy * cy;
    const float tRow = m.t0 + m.ty * cy;
    int from = area.x0;
    int to = area.x1;
    NarrowToSpan(sRow, m.sx, from, to);
    NarrowToSpan(tRow, m.tx, from, to);
    std::fill(row, row + (area.x1 - area.x0), 0u);
    for (int x = from; x < to; ++x) {
      const float cx = static_cast<float>(x) + 0.5f;
      const float s = sRow + m.sx * cx;
      const float t = tRow + m.tx * cx;
      if (!(s >= 0.0f && s < 1.0f && t >= 0.0f && t < 1.0f)) continue;
      if (!m.texture) {
        row[x - area.x0] = m.color;
        continue;
      }
      const float u = m.u0 + m.ux * s + m.uy * t;
      const float v = m.v0 + m.vx * s + m.vy * t;
      const int iu = Floor(u);
      const int iv = Floor(v);
      const auto wu = static_cast<std::uint32_t>((u - static_cast<float>(iu)) * 256.0f);
      const auto wv = static_cast<std::uint32_t>((v - static_cast<float>(iv)) * 256.0f);
      row[x - area.x0] = m.Tint(Sample(m.Row(iv), m.Row(iv + 1), iu, m.lastX, wu, wv));
    }
  }
}

}  // namespace

void RasterQuad(const AffineQuad& quad, std::uint32_t color, const TexelImage* texture, const PixelBox& area,
                std::uint32_t* out, int outStride) {
  if (area.Empty()) return;
  const Sampler m = MakeSampler(quad, color, texture);
  // Upright on screen with an upright texture: edge A runs along x and edge B along y (or the
  // other way round), and each moves the texture along its own axis only.
  const bool aAlongX =
      quad.edgeA.y == 0.0f && quad.edgeB.x == 0.0f && quad.uvA.y == 0.0f && quad.uvB.x == 0.0f;
  const bool aAlongY =
      quad.edgeA.x == 0.0f && quad.edgeB.y == 0.0f && quad.uvA.x == 0.0f && quad.uvB.y == 0.0f;
  if (aAlongX || aAlongY) {
    RasterUpright(m, area, out, outStride, aAlongX);
  } else {
    RasterAny(m, area, out, outStride);
  }
}

}  // namespace engine
