/*
 * Loads an image file just far enough to know its format and natural size; no pixels are decoded.
 * FromFile reads the bytes, picks the format from the extension and hands them to ReadPngSize or
 * ReadSvgSize. Both answer nullopt for data that is not of their format, which refuses the sprite,
 * whereas a size that is not above zero only brings a warning.
 */
#include "engine/res/Sprite.h"

#include <charconv>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <system_error>

#include "engine/core/CharConv.h"
#include "engine/core/Log.h"
#include "engine/res/SvgTag.h"

namespace engine {

namespace {

bool ReadFile(const std::filesystem::path& file, std::string& out) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// The value of attribute `name` inside one start tag, quotes removed.
std::optional<std::string_view> Attribute(std::string_view tag, std::string_view name) {
  if (const auto attribute = FindSvgAttribute(tag, name)) return attribute->value;
  return std::nullopt;
}

// A length in user units: a number, optionally followed by "px". Percentages and other units give
// nothing, so the viewBox decides.
std::optional<float> Length(std::string_view text) {
  while (!text.empty() && IsSvgSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSvgSpace(text.back())) text.remove_suffix(1);
  float value = 0.0f;
  auto [end, ec] = engine::FromChars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || value <= 0.0f) return std::nullopt;
  // What follows the number is the unit: "24px" gives 24, while "50%" leaves "%" and is refused.
  const std::string_view unit(end, static_cast<std::size_t>(text.data() + text.size() - end));
  if (!unit.empty() && unit != "px") return std::nullopt;
  return value;
}

// Takes the last two of four numbers parted by white space or commas: "0 0 24 32" gives 24 by 32.
// Fewer than four numbers, or a side not above zero, gives nothing.
std::optional<Vec2> ViewBoxSize(std::string_view text) {
  float numbers[4] = {};
  const char* p = text.data();
  const char* end = text.data() + text.size();
  for (float& n : numbers) {
    while (p < end && (IsSvgSpace(*p) || *p == ',')) ++p;
    auto [next, ec] = engine::FromChars(p, end, n);
    if (ec != std::errc()) return std::nullopt;
    p = next;
  }
  if (numbers[2] <= 0.0f || numbers[3] <= 0.0f) return std::nullopt;
  return Vec2{numbers[2], numbers[3]};
}

// Highest byte first: 00 00 01 2C gives 300. The caller must make sure that four bytes exist from
// `at` on.
std::uint32_t BigEndian32(std::string_view bytes, std::size_t at) {
  std::uint32_t v = 0;
  // Without the cast a byte of 0x80 or more could be sign-extended and overwrite the higher bits.
  for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
  return v;
}

}  // namespace

std::optional<Vec2> Sprite::ReadSvgSize(std::string_view svgText) {
  std::size_t open = svgText.find("<svg");
  // Passes over longer names that merely begin the same way, such as "<svgfoo".
  while (open != std::string_view::npos && open + 4 < svgText.size() && !IsSvgSpace(svgText[open + 4]) &&
         svgText[open + 4] != '>') {
    open = svgText.find("<svg", open + 4);
  }
  if (open == std::string_view::npos) return std::nullopt;
  const std::size_t close = svgText.find('>', open);
  if (close == std::string_view::npos) return std::nullopt;
  // The cut keeps the white space before the first attribute, which FindSvgAttribute needs to
  // recognise it.
  const std::string_view tag = svgText.substr(open, close - open);
  auto width = Attribute(tag, "width");
  auto height = Attribute(tag, "height");
  std::optional<float> w = width ? Length(*width) : std::nullopt;
  std::optional<float> h = height ? Length(*height) : std::nullopt;
  // Both must be usable; a width alone, or one in percent, falls through to the viewBox.
  if (w && h) return Vec2{*w, *h};
  if (auto viewBox = Attribute(tag, "viewBox")) {
    if (auto box = ViewBoxSize(*viewBox)) return box;
  }
  // Still an SVG, only without a stated size, so the answer is not nullopt and FromFile keeps the
  // sprite.
  return Vec2{};
}

std::optional<Vec2> Sprite::ReadPngSize(std::string_view bytes) {
  static constexpr std::string_view kSignature("\x89PNG\r\n\x1a\n", 8);
  // 24 bytes reach the end of the height: 8 of signature, 4 of chunk length, 4 of chunk type, then
  // the width at 16 and the height at 20.
  if (bytes.size() < 24 || bytes.substr(0, 8) != kSignature || bytes.substr(12, 4) != "IHDR")
    return std::nullopt;
  return Vec2{static_cast<float>(BigEndian32(bytes, 16)), static_cast<float>(BigEndian32(bytes, 20))};
}

std::unique_ptr<Sprite> Sprite::FromFile(const std::filesystem::path& file, std::string resourcePath) {
  std::string bytes;
  if (!ReadFile(file, bytes)) {
    Log::Error("sprite " + resourcePath + ": cannot read " + file.string());
    return nullptr;
  }
  auto sprite = std::make_unique<Sprite>();
  // Only an exact ".png" counts as PNG; any other extension is read as SVG.
  sprite->format = file.extension() == ".png" ? Format::Png : Format::Svg;
  std::optional<Vec2> size = sprite->format == Format::Png ? ReadPngSize(bytes) : ReadSvgSize(bytes);
  if (!size) {
    Log::Error("sprite " + resourcePath + ": " + file.filename().string() + " is not a valid " +
               (sprite->format == Format::Png ? "PNG" : "SVG") + " file");
    return nullptr;
  }
  if (size->x <= 0.0f || size->y <= 0.0f) {
    Log::Warning("sprite " + resourcePath + ": no width and height or viewBox; it has no natural size");
  }
  sprite->size = *size;
  sprite->file = file;
  const std::size_t slash = resourcePath.rfind('/');
  sprite->name = slash == std::string::npos ? resourcePath : resourcePath.substr(slash + 1);
  // Moved last, because the log lines and the name above still read it.
  sprite->path = std::move(resourcePath);
  return sprite;
}

}  // namespace engine
