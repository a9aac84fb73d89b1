/*
 * Finds the rate, channels and length of WAV and Ogg files from their bytes without decoding them,
 * and builds 16-bit WAV files. The U16, U32 and U64 helpers read little-endian values and check no
 * bounds, so both readers test the remaining size before using them. A reader that gives up
 * returns through Fail, which carries the reason to the caller. In the other direction EncodeWav16
 * assembles the bytes with the Put helpers and WriteWav16 saves them.
 */
#include "engine/audio/AudioFormat.h"

#include <algorithm>
#include <cstring>
#include <fstream>

namespace engine {
namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;
// The fixed part of an Ogg page header. Its last byte, at offset 26, counts the entries of the
// segment table that follows.
constexpr std::size_t kOggHeaderSize = 27;

std::uint16_t U16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

// Each byte is widened to unsigned before its shift, so a high byte of 0x80 or more does not reach
// the sign bit of an int.
std::uint32_t U32(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
         (static_cast<std::uint32_t>(b[at + 2]) << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

std::uint64_t U64(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint64_t>(U32(b, at)) | (static_cast<std::uint64_t>(U32(b, at + 4)) << 32);
}

// A tag that would run past the end of the bytes gives false and is not compared.
bool Tag(std::span<const std::uint8_t> b, std::size_t at, const char* tag) {
  const std::size_t n = std::strlen(tag);
  return at + n <= b.size() && std::memcmp(b.data() + at, tag, n) == 0;
}

// Sets the reason and yields the empty result in one return statement; problem may be null.
std::nullopt_t Fail(std::string* problem, const char* text) {
  if (problem) *problem = text;
  return std::nullopt;
}

void Put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF));
}

// Copies exactly four characters and no terminator, so tag must have at least four, as "fmt " does
// with its space.
void PutTag(std::vector<std::uint8_t>& out, const char* tag) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(tag[i]));
}

// The first packet of an Ogg stream starts right after the first page's segment table.
std::optional<std::size_t> FirstPacket(std::span<const std::uint8_t> b) {
  if (b.size() < kOggHeaderSize || !Tag(b, 0, "OggS")) return std::nullopt;
  // With one segment the packet starts at 27 + 1 = 28.
  const std::size_t segments = b[26];
  const std::size_t start = kOggHeaderSize + segments;
  return start < b.size() ? std::optional(start) : std::nullopt;
}

}  // namespace

// Walks the chunks from byte 12, just after "WAVE", skipping those it does not know. The format
// chunk has to come before the data chunk, since the frame count is the data size divided by the
// frame size found there.
std::optional<PcmInfo> ReadWavInfo(std::span<const std::uint8_t> b, std::string* problem) {
  if (b.size() < 12 || !Tag(b, 0, "RIFF") || !Tag(b, 8, "WAVE")) return Fail(problem, "not a RIFF/WAVE file");
  std::optional<PcmInfo> info;
  std::uint16_t blockAlign = 0;
  std::size_t at = 12;
  while (at + 8 <= b.size()) {
    const std::uint32_t size = U32(b, at + 4);
    const std::size_t body = at + 8;
    const std::size_t available = b.size() - body;
    if (Tag(b, at, "fmt ")) {
      // Both the claimed size and the bytes really left must cover the 16 bytes of fields read
      // below.
      if (size < 16 || available < 16) return Fail(problem, "the format chunk is too short");
      const std::uint16_t format = U16(b, body);
      if (format != kFormatPcm && format != kFormatFloat && format != kFormatExtensible) {
        return Fail(problem, "a compressed WAV format that cannot be played");
      }
      info = PcmInfo{static_cast<int>(U32(b, body + 4)), U16(b, body + 2), 0};
      blockAlign = U16(b, body + 12);
      // A rate above 2147483647 turns negative in the cast and is refused here. A blockAlign of 0
      // would become a division by zero at the data chunk.
      if (info->channels <= 0 || info->sampleRate <= 0 || blockAlign == 0) {
        return Fail(problem, "the format chunk has no channels, rate or frame size");
      }
    } else if (Tag(b, at, "data")) {
      if (!info) return Fail(problem, "the data chunk comes before the format chunk");
      const std::size_t bytes = std::min<std::size_t>(size, available);
      // Counts whole frames only: 1002 bytes of 16-bit stereo, at 4 bytes a frame, give 250.
      info->frames = static_cast<std::int64_t>(bytes / blockAlign);
      return info;
    }
    // Chunks are padded to an even size.
    const std::size_t next = body + static_cast<std::size_t>(size) + (size & 1U);
    // The next offset can only fall back if the sum wraps around, which a 32-bit size_t allows;
    // stopping then keeps the loop from running forever.
    if (next <= at) break;
    at = next;
  }
  return Fail(problem, info ? "no data chunk" : "no format chunk");
}

// Identifies the codec from the first packet, then searches backwards from the end for the last
// page with a usable position. That position is the stream's length in samples per channel, once
// the Opus pre-skip is taken off.
std::optional<PcmInfo> ReadOggInfo(std::span<const std::uint8_t> b, std::string* problem) {
  auto packet = FirstPacket(b);
  if (!packet) return Fail(problem, "not an Ogg file");
  const std::size_t p = *packet;
  PcmInfo info;
  double preSkip = 0.0;
  int granuleRate = 0;
  // A Vorbis header is a type byte, "vorbis" and a four-byte version, which puts the channel count
  // at offset 11 and the rate at 12.
  if (p + 16 <= b.size() && b[p] == 0x01 && Tag(b, p + 1, "vorbis")) {
    info.channels = b[p + 11];
    info.sampleRate = static_cast<int>(U32(b, p + 12));
    granuleRate = info.sampleRate;
  } else if (p + 19 <= b.size() && Tag(b, p, "OpusHead")) {
    info.channels = b[p + 9];
    // Samples the decoder drops at the start, yet which the positions include. A final position of
    // 48312 with a pre-skip of 312 leaves 48000 frames, one second.
    preSkip = U16(b, p + 10);
    info.sampleRate = 48000;  // Opus positions always count at 48 kHz
    granuleRate = 48000;
  } else {
    return Fail(problem, "an Ogg stream that is neither Vorbis nor Opus");
  }
  if (info.channels <= 0 || granuleRate <= 0)
    return Fail(problem, "the stream header has no channels or rate");
  // The last page that is complete carries the final granule position.
  for (std::size_t at = b.size() >= kOggHeaderSize ? b.size() - kOggHeaderSize : 0; at > 0; --at) {
    // Pages cannot be walked from the end, so every offset is tried. The loop stops before offset
    // 0, so the first page, which holds the stream header, does not count.
    if (!Tag(b, at, "OggS")) continue;
    const std::uint64_t granule = U64(b, at + 6);
    if (granule == ~0ULL) continue;  // a page on which no packet ends
    // A final position smaller than the pre-skip gives 0 frames, not a negative length.
    info.frames =
        std::max<std::int64_t>(0, static_cast<std::int64_t>(granule) - static_cast<std::int64_t>(preSkip));
    return info;
  }
  return Fail(problem, "no page with a position, so the length is unknown");
}

std::vector<std::uint8_t> EncodeWav16(std::span<const std::int16_t> samples, int sampleRate, int channels) {
  const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
  const auto blockAlign = static_cast<std::uint16_t>(channels * 2);
  std::vector<std::uint8_t> out;
  out.reserve(44 + dataBytes);
  PutTag(out, "RIFF");
  // The RIFF size leaves out its own tag and size field: 44 header bytes less 8 is 36. For 100
  // stereo frames the data is 400 bytes and this field 436.
  Put32(out, 36 + dataBytes);
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  Put32(out, 16);
  Put16(out, kFormatPcm);
  Put16(out, static_cast<std::uint16_t>(channels));
  Put32(out, static_cast<std::uint32_t>(sampleRate));
  // Bytes per second: 44100 Hz stereo gives 44100 * 4 = 176400.
  Put32(out, static_cast<std::uint32_t>(sampleRate) * blockAlign);
  Put16(out, blockAlign);
  Put16(out, 16);
  PutTag(out, "data");
  Put32(out, dataBytes);
  for (std::int16_t s : samples) Put16(out, static_cast<std::uint16_t>(s));
  return out;
}

// Replaces a file already at path. Returns false when it cannot be opened or the stream reports a
// failed write.
bool WriteWav16(const std::filesystem::path& path, std::span<const std::int16_t> samples, int sampleRate,
                int channels) {
  const std::vector<std::uint8_t> bytes = EncodeWav16(samples, sampleRate, channels);
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) return false;
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(file);
}

}  // namespace engine
