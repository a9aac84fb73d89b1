#include "engine/render/QuadRaster.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine {
namespace {

// Edge A runs along x and edge B along y, each moving the texture along its own axis only.
bool EdgeAAlongX(const AffineQuad& quad) {
  return quad.edgeA.y == 0.0f && quad.edgeB.x == 0.0f && quad.uvA.y == 0.0f && quad.uvB.x == 0.0f;
}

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

// Where all four texels are clear the sample is left clear: blended, any colour it had would
// change nothing.
constexpr std::uint64_t kAlphas = 0xFF000000FF000000ull;

// Bilinear sampling: the two rows mixed in each column first, then the two columns. Every channel
// comes out as (a * (256 - w) + b * w) >> 8 at each step, whichever way it is worked out.
inline std::uint32_t Bilinear(const std::uint32_t* ra, const std::uint32_t* rb, int xa, int xb,
                              std::uint32_t wu, std::uint32_t wv) {
  if (((ra[xa] | ra[xb] | rb[xa] | rb[xb]) & 0xFF000000u) == 0) return 0;
  return Mix(Mix(ra[xa], rb[xa], wv), Mix(ra[xb], rb[xb], wv), wu);
}

#if defined(__SSE2__)
// Two pixels' channels as eight 16-bit lanes (the left pixel's four, then the right's) mixed
// `w` (0 to 255) of the way to the right one.
inline std::uint32_t MixColumnPair(__m128i columns, std::uint32_t w) {
  const __m128i sideBySide = _mm_unpacklo_epi16(columns, _mm_srli_si128(columns, 8));
  const __m128i weights = _mm_set1_epi32(static_cast<int>((w << 16) | (256 - w)));
  const __m128i mixed = _mm_srli_epi32(_mm_madd_epi16(sideBySide, weights), 8);
  const __m128i packed = _mm_packs_epi32(mixed, mixed);
  return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(packed, packed)));
}
#endif

#if defined(__SSE2__)
// The same for neighbouring columns xa and xa + 1, four channels at once.
inline std::uint32_t BilinearPair(const std::uint32_t* ra, const std::uint32_t* rb, int xa, std::uint32_t wu,
                                  std::uint32_t wv) {
  std::uint64_t topTexels = 0;
  std::uint64_t bottomTexels = 0;
  std::memcpy(&topTexels, ra + xa, sizeof topTexels);
  std::memcpy(&bottomTexels, rb + xa, sizeof bottomTexels);
  if (((topTexels | bottomTexels) & kAlphas) == 0) return 0;
  const __m128i zero = _mm_setzero_si128();
  const __m128i top = _mm_cvtsi64_si128(static_cast<long long>(topTexels));
  const __m128i bottom = _mm_cvtsi64_si128(static_cast<long long>(bottomTexels));
  // Each channel of a texel next to the same channel of the texel below it.
  const __m128i pairs = _mm_unpacklo_epi8(top, bottom);
  const __m128i rowWeights = _mm_set1_epi32(static_cast<int>((wv << 16) | (256 - wv)));
  const __m128i left = _mm_srli_epi32(_mm_madd_epi16(_mm_unpacklo_epi8(pairs, zero), rowWeights), 8);
  const __m128i right = _mm_srli_epi32(_mm_madd_epi16(_mm_unpackhi_epi8(pairs, zero), rowWeights), 8);
  return MixColumnPair(_mm_packs_epi32(left, right), wu);
}
#endif

inline std::uint32_t Sample(const std::uint32_t* ra, const std::uint32_t* rb, int iu, int lastX,
                            std::uint32_t wu, std::uint32_t wv) {
#if defined(__SSE2__)
  if (iu >= 0 && iu < lastX) return BilinearPair(ra, rb, iu, wu, wv);
#endif
  return Bilinear(ra, rb, std::clamp(iu, 0, lastX), std::clamp(iu + 1, 0, lastX), wu, wv);
}

// A sample whose four texels all lie in the texture: `top` and `bottom` point at the left two.
inline std::uint32_t SampleInside(const std::uint32_t* top, const std::uint32_t* bottom, std::uint32_t wu,
                                  std::uint32_t wv) {
#if defined(__SSE2__)
  return BilinearPair(top, bottom, 0, wu, wv);
#else
  return Bilinear(top, bottom, 0, 1, wu, wv);
#endif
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

// Texel columns `first` on of rows a and b mixed, `w` (0 to 255) of the way to b, into `mixed`
// (its size says how many); columns past the texture's edges repeat the edge.
void MixRows(const std::uint32_t* ra, const std::uint32_t* rb, int first, int lastX, std::uint32_t w,
             std::vector<std::uint32_t>& mixed) {
  const int count = static_cast<int>(mixed.size());
  int k = 0;
  const auto one = [&](int i) {
    const int x = std::clamp(first + i, 0, lastX);
    mixed[static_cast<std::size_t>(i)] = w == 0 ? ra[x] : Mix(ra[x], rb[x], w);
  };
  for (; k < count && first + k < 0; ++k) one(k);
#if defined(__SSE2__)
  if (w != 0) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i keep = _mm_set1_epi16(static_cast<short>(256 - w));
    const __m128i take = _mm_set1_epi16(static_cast<short>(w));
    for (; k + 4 <= count && first + k + 3 <= lastX; k += 4) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ra + first + k));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rb + first + k));
      const __m128i low = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(a, zero), keep),
                                                       _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), take)),
                                         8);
      const __m128i high = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(a, zero), keep),
                                                        _mm_mullo_epi16(_mm_unpackhi_epi8(b, zero), take)),
                                          8);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(mixed.data() + k), _mm_packus_epi16(low, high));
    }
  }
#endif
  for (; k < count; ++k) one(k);
}

// Two neighbouring mixed columns mixed `w` (0 to 255) of the way to the second.
inline std::uint32_t MixColumns(const std::uint32_t* pair, std::uint32_t w) {
  if (((pair[0] | pair[1]) & 0xFF000000u) == 0) return 0;
#if defined(__SSE2__)
  return MixColumnPair(
      _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(pair)), _mm_setzero_si128()), w);
#else
  return Mix(pair[0], pair[1], w);
#endif
}

// An upright quad whose texture is upright too: what a pixel samples splits into a column part
// and a row part, each worked out once.
void RasterUpright(const Sampler& m, const PixelBox& area, std::uint32_t* out, int outStride, bool sAlongX) {
  // Kept between calls; the references look the thread's copies up once.
  thread_local std::vector<Column> keptColumns;
  thread_local std::vector<std::uint32_t> keptMixed;
  std::vector<Column>& columns = keptColumns;
  std::vector<std::uint32_t>& mixed = keptMixed;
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
  // The texel columns the pixels inside sample, each row mixed with the next once for all of them.
  int first = std::numeric_limits<int>::max();
  int last = std::numeric_limits<int>::min();
  for (const Column& c : columns) {
    if (!c.inside) continue;
    first = std::min(first, c.u);
    last = std::max(last, c.u + 1);
  }
  if (first > last) {
    for (int y = area.y0; y < area.y1; ++y) {
      std::uint32_t* row = out + static_cast<std::ptrdiff_t>(y - area.y0) * outStride;
      std::fill(row, row + (area.x1 - area.x0), 0u);
    }
    return;
  }
  mixed.resize(static_cast<std::size_t>(last - first + 1));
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
    MixRows(m.Row(iv), m.Row(iv + 1), first, m.lastX, wv, mixed);
    for (int i = 0; i < count; ++i) {
      const Column& c = columns[static_cast<std::size_t>(i)];
      row[i] = c.inside ? m.Tint(MixColumns(mixed.data() + (c.u - first), c.w)) : 0u;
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

// Fixed point: quad coordinates in 2^-24, texel coordinates in 2^-16. Along a row each is its
// value at x = 0 plus x steps, all in integers, so a pixel's numbers do not depend on where the
// area drawn starts.
constexpr double kQuadOne = 1 << 24;
constexpr double kTexelOne = 1 << 16;

std::int64_t Fixed(double v, double one) {
  return static_cast<std::int64_t>(std::llround(v * one));
}

void RasterAny(const Sampler& m, const PixelBox& area, std::uint32_t* out, int outStride) {
  const std::int64_t sStep = Fixed(m.sx, kQuadOne);
  const std::int64_t tStep = Fixed(m.tx, kQuadOne);
  const std::int64_t uStep =
      Fixed(static_cast<double>(m.ux) * m.sx + static_cast<double>(m.uy) * m.tx, kTexelOne);
  const std::int64_t vStep =
      Fixed(static_cast<double>(m.vx) * m.sx + static_cast<double>(m.vy) * m.tx, kTexelOne);
  constexpr auto kOne = static_cast<std::uint64_t>(kQuadOne);
  // Held in locals: the rows written could otherwise stand for these numbers to the compiler.
  const std::uint32_t* const pixels = m.texture ? m.texture->pixels : nullptr;
  const std::ptrdiff_t stride = m.texture ? m.texture->stride : 0;
  const int lastX = m.lastX;
  const int lastY = m.lastY;
  const std::uint32_t color = m.color;
  const bool white = m.white;
  for (int y = area.y0; y < area.y1; ++y) {
    std::uint32_t* row = out + static_cast<std::ptrdiff_t>(y - area.y0) * outStride;
    std::fill(row, row + (area.x1 - area.x0), 0u);
    const double cy = static_cast<double>(y) + 0.5;
    // At the centre of pixel 0 of this row.
    const double sRow = m.s0 + m.sy * cy + m.sx * 0.5;
    const double tRow = m.t0 + m.ty * cy + m.tx * 0.5;
    int from = area.x0;
    int to = area.x1;
    NarrowToSpan(static_cast<float>(sRow - m.sx * 0.5), m.sx, from, to);
    NarrowToSpan(static_cast<float>(tRow - m.tx * 0.5), m.tx, from, to);
    if (from >= to) continue;
    const std::int64_t sRowFixed = Fixed(sRow, kQuadOne);
    const std::int64_t tRowFixed = Fixed(tRow, kQuadOne);
    std::int64_t sq = sRowFixed + sStep * from;
    std::int64_t tq = tRowFixed + tStep * from;
    std::int64_t u = 0;
    std::int64_t v = 0;
    if (m.texture) {
      u = Fixed(m.u0 + m.ux * sRow + m.uy * tRow, kTexelOne) + uStep * from;
      v = Fixed(m.v0 + m.vx * sRow + m.vy * tRow, kTexelOne) + vStep * from;
    }
    for (int x = from; x < to; ++x, sq += sStep, tq += tStep, u += uStep, v += vStep) {
      // Both in [0, 1): one unsigned comparison each.
      if (static_cast<std::uint64_t>(sq) >= kOne || static_cast<std::uint64_t>(tq) >= kOne) continue;
      if (!pixels) {
        row[x - area.x0] = color;
        continue;
      }
      const int iu = static_cast<int>(u >> 16);
      const int iv = static_cast<int>(v >> 16);
      const auto wu = static_cast<std::uint32_t>((u >> 8) & 0xFF);
      const auto wv = static_cast<std::uint32_t>((v >> 8) & 0xFF);
      std::uint32_t p = 0;
      if (static_cast<unsigned>(iu) < static_cast<unsigned>(lastX) &&
          static_cast<unsigned>(iv) < static_cast<unsigned>(lastY)) {
        // Well inside the texture: both texel pairs side by side, no edge to repeat.
        const std::uint32_t* top = pixels + static_cast<std::ptrdiff_t>(iv) * stride + iu;
        p = SampleInside(top, top + stride, wu, wv);
      } else {
        p = Sample(m.Row(iv), m.Row(iv + 1), iu, lastX, wu, wv);
      }
      row[x - area.x0] = white ? p : Modulate(p, color);
    }
  }
}

}  // namespace

bool IsUpright(const AffineQuad& quad) {
  const bool aAlongY =
      quad.edgeA.x == 0.0f && quad.edgeB.y == 0.0f && quad.uvA.x == 0.0f && quad.uvB.y == 0.0f;
  return EdgeAAlongX(quad) || aAlongY;
}

void RasterQuad(const AffineQuad& quad, std::uint32_t color, const TexelImage* texture, const PixelBox& area,
                std::uint32_t* out, int outStride) {
  if (area.Empty()) return;
  const Sampler m = MakeSampler(quad, color, texture);
  if (IsUpright(quad)) {
    RasterUpright(m, area, out, outStride, EdgeAAlongX(quad));
  } else {
    RasterAny(m, area, out, outStride);
  }
}

}  // namespace engine
