#include "tests/params/wire.h"

#include <numeric>

namespace test {

Bytes Slice(const Bytes& bytes, size_t offset, size_t count) {
  Bytes part(count);
  for (size_t i = 0; i < count; ++i) part[i] = bytes.at(offset + i);
  return part;
}

void Put(Bytes& bytes, size_t offset, const Bytes& part) {
  for (const uint8_t byte : part) bytes.at(offset++) = byte;
}

Bytes With(Bytes bytes, size_t offset, const char* hex) {
  Put(bytes, offset, Hex(hex));
  return bytes;
}

Bytes Ramp(size_t size, uint8_t first) {
  Bytes bytes(size);
  std::iota(bytes.begin(), bytes.end(), first);
  return bytes;
}

Bytes LoadRegion(uint8_t first) {
  Bytes region = Ramp(36, first);
  const uint16_t x = first;
  Put<uint16_t>(region, 4,
                {static_cast<uint16_t>(500 + x), 60, static_cast<uint16_t>(400 + x), 660,
                 static_cast<uint16_t>(880 + x), 660, static_cast<uint16_t>(780 + x), 60});
  return region;
}

Bytes RampOfEvents(uint8_t first) {
  constexpr size_t kGroup = 6, kMaxSpeed = 4, kMinSpeed = 5;
  Bytes events = Ramp(10 * kGroup, first);
  for (size_t group = 0; group < events.size(); group += kGroup) {
    std::swap(events[group + kMaxSpeed], events[group + kMinSpeed]);
  }
  return events;
}

uint32_t BitwiseCrc(const Bytes& bytes) {
  uint32_t remainder = ~0U;
  for (size_t bit = 0; bit < 8 * bytes.size(); ++bit) {
    const bool divide = ((remainder ^ (bytes[bit / 8] >> bit % 8)) & 1) != 0;
    remainder = remainder >> 1 ^ (divide ? 0xEDB88320 : 0);
  }
  return ~remainder;
}

Bytes Track(int32_t vanish_x) {
  Bytes track(208);
  Put<int32_t>(track, 0, {1280, 720, 640, 360});
  Put<int32_t>(track, 52, {vanish_x, 180, 11001, 2500});
  Put<float>(track, 92, {2000});
  Put<float>(track, 104, {1800, 0, 640, 0, 1800, 360, 0, 0, 1});  // the camera matrix
  track.back() = 0x77;
  return track;
}

Bytes Demarcation(uint8_t device, uint8_t side) {
  Bytes record(80);
  Put(record, 0, Bytes{device, side});
  Put<uint32_t>(record, 4, {1280, 720, 50});
  Put<uint32_t>(record, 16, {100, 50, 110, 700, 400, 80, 1280, 670});  // box, band 3
  Put<uint32_t>(record, 48, {300, 70, 800, 680, 200, 50, 500, 690});   // band 2, band 1
  return record;
}

Bytes FactoryImage() {
  Bytes image(1944);
  Put(image, 0, Hex("5A 51 41 47 08 03"));
  Put(image, 32,
      Hex("02 04 3C 00 1E  02 3C 00 04 1E  02 0A B4 00 3C  02 B4 00 0A 1E  02 04 B4 00 1E "
          "02 64 1E 10 0E  02 64 10 0E 1E  01 23 1E 96 00  01 0A 96 00 1E  01 96 00 01 1E "
          "00 00 80 02 68 01"));
  Put(image, 88, Hex("C8 00 7D FA 16 03 70 03"));
  const char* names[] = {"03 02", "02 02", "03 01", "02 01", "04 00", "01 00"};
  const uint16_t points[][2] = {{960, 120}, {320, 120}, {320, 120},
                                {960, 120}, {640, 320}, {640, 320}};
  for (size_t position = 0; position < 6; ++position) {
    const size_t demarcation = 104 + 92 * position + 12;
    Put(image, demarcation, Hex(names[position]));
    Put<uint32_t>(image, demarcation + 4, {1280, 720});
    const size_t camera = 1132 + 48 * position;
    Put<uint32_t>(image, camera, {0x55, 1800, 6000, 42'000});
    Put<uint16_t>(image, camera + 20,
                  {points[position][0], points[position][1], 1000, 2000, 3000, 10'000});
    image[camera + 39] = 120;
  }
  Put(image, 656,
      Hex("55 28 12 00 23 23 5A 5A  00 04 2C 01 1E  00 0A 1E 2C 01  00 03 2C 01 1E "
          "00 02 1E 2C 01  00 0A 3C 00 1E  00 1E 01 2C 01  00 00"));
  Put<uint32_t>(image, 696, {86'101});
  Put<uint16_t>(image, 776, {1280, 720, 500, 60, 400, 660, 880, 660, 780, 60, 0x55});
  Put(image, 876, Track());
  image[1448] = 0x55;
  Put(image, 1660,
      Hex("05 55  00 01 3C 00 32 00  00 01 3C 00 32 00  00 01 3C 00 C8 1E  00 01 3C 00 C8 1E "
          "00 64 10 0E C8 1E  00 05 2C 01 B4 1E  00 01 3C 00 C8 1E  00 0A 58 02 C8 1E "
          "00 64 A0 8C C8 1E  00 12 2C 01 B4 1E  02 02 02 00 00 05"));
  Put(image, 1864, With(Bytes(48, 50), 0, "00 55"));
  return Sealed(image);
}

Bytes Sealed(Bytes image) {
  const auto length = static_cast<uint16_t>(image.size() - 32);
  Put<uint16_t>(image, 26, {length});
  Put<uint32_t>(image, 28, {BitwiseCrc(Slice(image, 32, length))});
  return image;
}

Bytes WriteBackOf(Bytes image) {
  const auto crc = [&image](size_t at, size_t count) {
    return BitwiseCrc(Slice(image, at, count));
  };
  Put<uint32_t>(image, 812,
                {crc(32, 284), crc(32, 56), crc(88, 8), crc(96, 8), crc(104, 552), crc(656, 40),
                 crc(696, 80)});
  image = Sealed(image);
  image.resize(2048, 0xFF);
  return image;
}

Bytes NotificationOf(const Bytes& image, uint8_t reason) {
  Bytes record(1948);
  Put(record, 0, Bytes{0x20, reason});
  Put(record, 8, Slice(Sealed(Slice(image, 0, 1912)), 4, 1908));
  return record;
}

Bytes InitParamsOf(const Bytes& image, uint16_t sync) {
  Bytes params(296);
  params[0] = 0x25;
  Put<uint16_t>(params, 6, {sync});
  Put(params, 40, Slice(image, 32, 64));
  Put(params, 104, Slice(image, 656, 40));
  Put(params, 144, Slice(image, 1660, 68));
  Put(params, 212, Slice(image, 1864, 48));
  Put(params, 260, Slice(image, 1448, 28));
  Put(params, 288, Slice(image, 1936, 8));
  return params;
}

}  // namespace test
