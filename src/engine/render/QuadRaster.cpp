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

#if defined(__SSE2__)
inline __m128i Broadcast16(std::uint32_t v) {
  return _mm_set1_epi16(static_cast<short>(v));
}
#endif

inline std::uint32_t Scale(std::uint32_t channel, std::uint32_t by) {
  const std::uint32_t v = channel * by + 128;
  return (v + (v >> 8)) >> 8;
}

inline std::uint32_t Modulate(std::uint32_t p, std::uint32_t color) {
#if defined(__SSE2__)
  // Scale on four 16-bit lanes at once: c * by + 128 stays below 2^16.
  const __m128i zero = _mm_setzero_si128();
  const __m128i channels = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(p)), zero);
  const __m128i by = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(color)), zero);
  const __m128i v = _mm_add_epi16(_mm_mullo_epi16(channels, by), _mm_set1_epi16(128));
  const __m128i scaled = _mm_srli_epi16(_mm_add_epi16(v, _mm_srli_epi16(v, 8)), 8);
  return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(scaled, scaled)));
#else
  const std::uint32_t a = Scale(p >> 24, color >> 24);
  const std::uint32_t r = Scale((p >> 16) & 0xFF, (color >> 16) & 0xFF);
  const std::uint32_t g = Scale((p >> 8) & 0xFF, (color >> 8) & 0xFF);
  const std::uint32_t b = Scale(p & 0xFF, color & 0xFF);
  return (a << 24) | (r << 16) | (g << 8) | b;
#endif
}

// What BlendOver works out for a source that is neither clear nor opaque.
inline std::uint32_t BlendPart(std::uint32_t source, std::uint32_t target) {
  const std::uint32_t a = source >> 24;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i s = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(source)), zero);
  const __m128i d = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(target)), zero);
  const __m128i alpha = Broadcast16(a);
  // The source's alpha channel is taken whole (255), its colours by their alpha.
  const __m128i take = _mm_or_si128(alpha, _mm_set_epi16(0, 0, 0, 0, 0xFF, 0, 0, 0));
  const __m128i keep = _mm_xor_si128(alpha, _mm_set1_epi16(0xFF));
  const __m128i mixed =
      _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(s, take), 8), _mm_srli_epi16(_mm_mullo_epi16(d, keep), 8));
  return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(mixed, mixed)));
#else
  const std::uint32_t keep = 255 - a;
  // Red and blue side by side: each product stays clear of the other's bits, and so does each
  // channel's shifted result.
  const std::uint32_t rb = ((((source & 0x00FF00FFu) * a) >> 8) & 0x00FF00FFu) +
                           ((((target & 0x00FF00FFu) * keep) >> 8) & 0x00FF00FFu);
  const std::uint32_t g = (((((source >> 8) & 0xFFu) * a) >> 8) + ((((target >> 8) & 0xFFu) * keep) >> 8))
                          << 8;
  const std::uint32_t alpha = ((a * 255) >> 8) + (((target >> 24) * keep) >> 8);
  return (alpha << 24) | rb | g;
#endif
}

inline std::uint32_t Blend(std::uint32_t source, std::uint32_t target) {
  const std::uint32_t a = source >> 24;
  if (a == 0) return target;
  if (a == 255) return source;
  return BlendPart(source, target);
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
// The same for neighbouring columns xa and xa + 1, four channels at once. Every product stays
// below 2^16 (at most 255 * 256), so the sums fit 16-bit lanes.
inline std::uint32_t BilinearPair(const std::uint32_t* ra, const std::uint32_t* rb, int xa, std::uint32_t wu,
                                  std::uint32_t wv) {
  std::uint64_t topTexels = 0;
  std::uint64_t bottomTexels = 0;
  std::memcpy(&topTexels, ra + xa, sizeof topTexels);
  std::memcpy(&bottomTexels, rb + xa, sizeof bottomTexels);
  if (((topTexels | bottomTexels) & kAlphas) == 0) return 0;
  const __m128i zero = _mm_setzero_si128();
  const __m128i full = _mm_set1_epi16(256);
  // Lanes 0 to 3 hold the left texel's channels, 4 to 7 the right one's.
  const __m128i top = _mm_unpacklo_epi8(_mm_cvtsi64_si128(static_cast<long long>(topTexels)), zero);
  const __m128i bottom = _mm_unpacklo_epi8(_mm_cvtsi64_si128(static_cast<long long>(bottomTexels)), zero);
  const __m128i down = Broadcast16(wv);
  const __m128i columns = _mm_srli_epi16(
      _mm_add_epi16(_mm_mullo_epi16(top, _mm_sub_epi16(full, down)), _mm_mullo_epi16(bottom, down)), 8);
  const __m128i right = Broadcast16(wu);
  const __m128i across = _mm_mullo_epi16(columns, _mm_unpacklo_epi64(_mm_sub_epi16(full, right), right));
  const __m128i mixed = _mm_srli_epi16(_mm_add_epi16(across, _mm_srli_si128(across, 8)), 8);
  return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(mixed, mixed)));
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

// Bilinear sampling of one channel, as Bilinear does each: rows first, then columns.
inline std::uint32_t MixAlpha(std::uint32_t topLeft, std::uint32_t topRight, std::uint32_t bottomLeft,
                              std::uint32_t bottomRight, std::uint32_t wu, std::uint32_t wv) {
  const std::uint32_t left = (topLeft * (256 - wv) + bottomLeft * wv) >> 8;
  const std::uint32_t right = (topRight * (256 - wv) + bottomRight * wv) >> 8;
  return (left * (256 - wu) + right * wu) >> 8;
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
  const std::uint8_t* alphas = nullptr;  // with the texture's one colour, tinted, in tintedColour
  std::uint32_t tintedColour = 0;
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
    m.alphas = texture->alphas;
  }
  m.color = color;
  m.white = color == 0xFFFFFFFFu;
  // Tinting works channel by channel: the one colour is tinted once, each alpha on its own.
  if (m.alphas) m.tintedColour = Modulate(0xFF000000u | m.texture->colour, color) & 0x00FFFFFFu;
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

// Fixed point: quad coordinates in 2^-24, texel coordinates in 2^-16. Along a row each is its
// value at x = 0 plus x steps, all in integers, so a pixel's numbers do not depend on where the
// area drawn starts.
constexpr double kQuadOne = 1 << 24;
constexpr double kTexelOne = 1 << 16;

std::int64_t Fixed(double v, double one) {
  return static_cast<std::int64_t>(std::llround(v * one));
}

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {  // b > 0
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// Narrows [from, to) to the x where q + step * x lies in [0, one): exactly the pixels a test of
// each pixel's own number would keep.
void KeepInside(std::int64_t q, std::int64_t step, std::int64_t one, int& from, int& to) {
  std::int64_t lo = from;
  std::int64_t hi = to;
  if (step == 0) {
    if (q < 0 || q >= one) hi = lo;
  } else if (step > 0) {
    // q + step x >= 0 from ceil(-q / step) on; q + step x < one below ceil((one - q) / step).
    lo = std::max(lo, -FloorDiv(q, step));
    hi = std::min(hi, -FloorDiv(q - one, step));
  } else {
    // q - |step| x >= 0 up to floor(q / |step|); < one from floor((q - one) / |step|) + 1 on.
    lo = std::max(lo, FloorDiv(q - one, -step) + 1);
    hi = std::min(hi, FloorDiv(q, -step) + 1);
  }
  from = static_cast<int>(std::clamp<std::int64_t>(lo, from, to));
  to = static_cast<int>(std::clamp<std::int64_t>(hi, from, to));
}

// The pixels of one row of a quad over a one-colour texture, from its alphas alone: the colour is
// the texture's (tinted), the alpha sampled and tinted as every channel would be.
template <class Put>
void SampleAlphaRow(const Sampler& m, std::int64_t u, std::int64_t v, std::int64_t uStep, std::int64_t vStep,
                    std::uint32_t* out, int count, Put put) {
  const std::uint8_t* const alphas = m.alphas;
  const std::ptrdiff_t stride = m.texture->width;
  const unsigned lastX = static_cast<unsigned>(m.lastX);
  const unsigned lastY = static_cast<unsigned>(m.lastY);
  const std::uint32_t tintAlpha = m.color >> 24;
  const std::uint32_t colour = m.tintedColour;
  for (int i = 0; i < count; ++i, u += uStep, v += vStep) {
    const int iu = static_cast<int>(u >> 16);
    const int iv = static_cast<int>(v >> 16);
    const auto wu = static_cast<std::uint32_t>((u >> 8) & 0xFF);
    const auto wv = static_cast<std::uint32_t>((v >> 8) & 0xFF);
    std::uint32_t alpha = 0;
    if (static_cast<unsigned>(iu) < lastX && static_cast<unsigned>(iv) < lastY) {
      const std::uint8_t* top = alphas + static_cast<std::ptrdiff_t>(iv) * stride + iu;
      std::uint16_t upper = 0;
      std::uint16_t lower = 0;
      std::memcpy(&upper, top, sizeof upper);
      std::memcpy(&lower, top + stride, sizeof lower);
      if ((upper | lower) == 0) continue;
      alpha = MixAlpha(top[0], top[1], top[stride], top[stride + 1], wu, wv);
    } else {
      const auto at = [&](int x, int y) -> std::uint32_t {
        return alphas[static_cast<std::ptrdiff_t>(std::clamp(y, 0, m.lastY)) * stride +
                      std::clamp(x, 0, m.lastX)];
      };
      alpha = MixAlpha(at(iu, iv), at(iu + 1, iv), at(iu, iv + 1), at(iu + 1, iv + 1), wu, wv);
    }
    if (tintAlpha != 255) alpha = Scale(alpha, tintAlpha);
    if (alpha == 0) continue;
    put(out[i], (alpha << 24) | colour);
  }
}

// `put(pixel, sample)` takes each sample of a pixel inside the quad; the pixels outside are left
// as they are.
template <class Put>
void RasterAny(const Sampler& m, const PixelBox& area, std::uint32_t* out, int outStride, Put put) {
  const std::int64_t sStep = Fixed(m.sx, kQuadOne);
  const std::int64_t tStep = Fixed(m.tx, kQuadOne);
  const std::int64_t uStep =
      Fixed(static_cast<double>(m.ux) * m.sx + static_cast<double>(m.uy) * m.tx, kTexelOne);
  const std::int64_t vStep =
      Fixed(static_cast<double>(m.vx) * m.sx + static_cast<double>(m.vy) * m.tx, kTexelOne);
  constexpr auto kOne = static_cast<std::int64_t>(kQuadOne);
  // Held in locals: the rows written could otherwise stand for these numbers to the compiler.
  const std::uint32_t* const pixels = m.texture ? m.texture->pixels : nullptr;
  const std::ptrdiff_t stride = m.texture ? m.texture->stride : 0;
  const unsigned lastX = static_cast<unsigned>(m.lastX);
  const unsigned lastY = static_cast<unsigned>(m.lastY);
  const std::uint32_t color = m.color;
  const bool white = m.white;
  for (int y = area.y0; y < area.y1; ++y) {
    std::uint32_t* row = out + static_cast<std::ptrdiff_t>(y - area.y0) * outStride - area.x0;
    const double cy = static_cast<double>(y) + 0.5;
    // At the centre of pixel 0 of this row.
    const double sRow = m.s0 + m.sy * cy + m.sx * 0.5;
    const double tRow = m.t0 + m.ty * cy + m.tx * 0.5;
    const std::int64_t sRowFixed = Fixed(sRow, kQuadOne);
    const std::int64_t tRowFixed = Fixed(tRow, kQuadOne);
    // The pixels whose centres lie in the quad: both coordinates in [0, 1).
    int from = area.x0;
    int to = area.x1;
    KeepInside(sRowFixed, sStep, kOne, from, to);
    KeepInside(tRowFixed, tStep, kOne, from, to);
    if (from >= to) continue;
    if (!pixels) {
      for (int x = from; x < to; ++x) put(row[x], color);
      continue;
    }
    std::int64_t u = Fixed(m.u0 + m.ux * sRow + m.uy * tRow, kTexelOne) + uStep * from;
    std::int64_t v = Fixed(m.v0 + m.vx * sRow + m.vy * tRow, kTexelOne) + vStep * from;
    if (m.alphas) {
      SampleAlphaRow(m, u, v, uStep, vStep, row + from, to - from, put);
      continue;
    }
    for (int x = from; x < to; ++x, u += uStep, v += vStep) {
      const int iu = static_cast<int>(u >> 16);
      const int iv = static_cast<int>(v >> 16);
      const auto wu = static_cast<std::uint32_t>((u >> 8) & 0xFF);
      const auto wv = static_cast<std::uint32_t>((v >> 8) & 0xFF);
      std::uint32_t p = 0;
      if (static_cast<unsigned>(iu) < lastX && static_cast<unsigned>(iv) < lastY) {
        // Well inside the texture: both texel pairs side by side, no edge to repeat.
        const std::uint32_t* top = pixels + static_cast<std::ptrdiff_t>(iv) * stride + iu;
        p = SampleInside(top, top + stride, wu, wv);
      } else {
        p = Sample(m.Row(iv), m.Row(iv + 1), iu, m.lastX, wu, wv);
      }
      if (p == 0) continue;
      put(row[x], white ? p : Modulate(p, color));
    }
  }
}

void ClearRows(const PixelBox& area, std::uint32_t* out, int outStride) {
  for (int y = area.y0; y < area.y1; ++y) {
    std::uint32_t* row = out + static_cast<std::ptrdiff_t>(y - area.y0) * outStride;
    std::fill(row, row + (area.x1 - area.x0), 0u);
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
    ClearRows(area, out, outStride);
    RasterAny(m, area, out, outStride, [](std::uint32_t& pixel, std::uint32_t sample) { pixel = sample; });
  }
}

std::optional<std::uint32_t> KeepOneColour(std::uint32_t* pixels, int width, int height, int stride,
                                           std::vector<std::uint8_t>& alphas) {
  if (!pixels || width <= 0 || height <= 0) return std::nullopt;
  std::optional<std::uint32_t> colour;
  for (int y = 0; y < height; ++y) {
    const std::uint32_t* row = pixels + static_cast<std::ptrdiff_t>(y) * stride;
    for (int x = 0; x < width; ++x) {
      if ((row[x] >> 24) == 0) continue;
      const std::uint32_t rgb = row[x] & 0x00FFFFFFu;
      if (!colour) colour = rgb;
      if (rgb != *colour) return std::nullopt;
    }
  }
  if (!colour) colour = 0;
  alphas.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    std::uint32_t* row = pixels + static_cast<std::ptrdiff_t>(y) * stride;
    for (int x = 0; x < width; ++x) {
      const std::uint32_t alpha = row[x] >> 24;
      alphas[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] =
          static_cast<std::uint8_t>(alpha);
      row[x] = (alpha << 24) | *colour;
    }
  }
  return colour;
}

std::uint32_t BlendOver(std::uint32_t source, std::uint32_t target) {
  return Blend(source, target);
}

void BlendFill(std::uint32_t color, std::uint32_t* target, int targetStride, int width, int height) {
  const std::uint32_t a = color >> 24;
  const std::uint32_t keep = 255 - a;
  const auto part = [a](std::uint32_t channel) { return channel * a / 255; };
  // What the colour adds to each channel, alpha on top.
  const std::uint32_t added =
      (a << 24) | (part((color >> 16) & 0xFF) << 16) | (part((color >> 8) & 0xFF) << 8) | part(color & 0xFF);
  const auto one = [&](std::uint32_t d) {
    std::uint32_t out = 0;
    for (const int shift : {0, 8, 16, 24}) out |= ((((d >> shift) & 0xFF) * keep) / 255) << shift;
    return out + added;
  };
  for (int y = 0; y < height; ++y) {
    std::uint32_t* row = target + static_cast<std::ptrdiff_t>(y) * targetStride;
    int x = 0;
#if defined(__SSE2__)
    // x / 255 for x up to 255 * 255 is (x + 1 + (x >> 8)) >> 8, all within 16-bit lanes.
    const __m128i zero = _mm_setzero_si128();
    const __m128i keeps = Broadcast16(keep);
    const __m128i ones = _mm_set1_epi16(1);
    const __m128i adds = _mm_set1_epi32(static_cast<int>(added));
    const auto scale = [&](__m128i v) {
      const __m128i product = _mm_mullo_epi16(v, keeps);
      return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(product, ones), _mm_srli_epi16(product, 8)), 8);
    };
    for (; x + 4 <= width; x += 4) {
      const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
      const __m128i kept =
          _mm_packus_epi16(scale(_mm_unpacklo_epi8(d, zero)), scale(_mm_unpackhi_epi8(d, zero)));
      // No channel carries into the next: each part stays within its byte (kept + added <= 255).
      _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), _mm_add_epi32(kept, adds));
    }
#endif
    for (; x < width; ++x) row[x] = one(row[x]);
  }
}

void BlendQuad(const AffineQuad& quad, std::uint32_t color, const TexelImage* texture, const PixelBox& area,
               std::uint32_t* target, int targetStride) {
  if (area.Empty()) return;
  const Sampler m = MakeSampler(quad, color, texture);
  if (!IsUpright(quad)) {
    RasterAny(m, area, target, targetStride,
              [](std::uint32_t& pixel, std::uint32_t sample) { pixel = Blend(sample, pixel); });
    return;
  }
  thread_local std::vector<std::uint32_t> kept;
  const int width = area.x1 - area.x0;
  kept.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(area.y1 - area.y0));
  RasterUpright(m, area, kept.data(), width, EdgeAAlongX(quad));
  for (int y = 0; y < area.y1 - area.y0; ++y) {
    const std::uint32_t* from = kept.data() + static_cast<std::ptrdiff_t>(y) * width;
    std::uint32_t* row = target + static_cast<std::ptrdiff_t>(y) * targetStride;
    for (int x = 0; x < width; ++x) row[x] = Blend(from[x], row[x]);
  }
}

}  // namespace engine
