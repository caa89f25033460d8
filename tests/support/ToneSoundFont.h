#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

// A tiny SoundFont whose one preset (bank 0, program 0) is a pure tone, and
// RMI files that carry it, for the tests of songs that bring their own
// instruments. The tone is a looped sine of exactly 36 samples a period at
// 44.1 kHz: 1225 Hz at its root key 69. No key of a piano tuned to A 440 Hz
// gives it (D6 is 1174.7 Hz, D#6 1244.5 Hz).
namespace tw::test {

inline constexpr double kToneHz = 1225.0;
inline constexpr int kToneKey = 69;

using Bytes = std::vector<std::uint8_t>;

namespace tone_detail {

inline void Le(Bytes& out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) {
    out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
}
inline void Tag(Bytes& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }
inline Bytes Chunk(const char* tag, const Bytes& body) {
  Bytes out;
  Tag(out, tag);
  Le(out, static_cast<std::uint32_t>(body.size()), 4);
  out.insert(out.end(), body.begin(), body.end());
  if (body.size() % 2 != 0) {
    out.push_back(0);
  }
  return out;
}
inline Bytes List(const char* form, const std::vector<Bytes>& chunks) {
  Bytes body;
  Tag(body, form);
  for (const Bytes& c : chunks) {
    body.insert(body.end(), c.begin(), c.end());
  }
  return Chunk("LIST", body);
}
inline void Name(Bytes& out, const std::string& name) {
  std::string n = name.substr(0, 19);
  n.resize(20, '\0');
  out.insert(out.end(), n.begin(), n.end());
}

}  // namespace tone_detail

// The SoundFont file.
inline Bytes ToneSoundFont() {
  using namespace tone_detail;
  constexpr int kPeriod = 36;
  constexpr int kPeriods = 100;
  Bytes samples;
  for (int i = 0; i < kPeriod * kPeriods; ++i) {
    const auto v = static_cast<std::int16_t>(std::lround(12000.0 * std::sin(2.0 * M_PI * i / kPeriod)));
    Le(samples, static_cast<std::uint16_t>(v), 2);
  }
  samples.resize(samples.size() + 46 * 2, 0);  // the zeros every sample ends with

  Bytes ifil, isng{'E', 'M', 'U', '8', '0', '0', '0', 0}, inam{'T', 'o', 'n', 'e', 0, 0};
  Le(ifil, 2, 2);
  Le(ifil, 1, 2);
  const Bytes info = List("INFO", {Chunk("ifil", ifil), Chunk("isng", isng), Chunk("INAM", inam)});
  const Bytes sdta = List("sdta", {Chunk("smpl", samples)});

  Bytes phdr, pbag, pmod(10, 0), pgen, inst, ibag, imod(10, 0), igen, shdr;
  Name(phdr, "Tone");
  Le(phdr, 0, 2), Le(phdr, 0, 2), Le(phdr, 0, 2), Le(phdr, 0, 4), Le(phdr, 0, 4), Le(phdr, 0, 4);
  Name(phdr, "EOP");
  Le(phdr, 0, 2), Le(phdr, 0, 2), Le(phdr, 1, 2), Le(phdr, 0, 4), Le(phdr, 0, 4), Le(phdr, 0, 4);
  Le(pbag, 0, 2), Le(pbag, 0, 2), Le(pbag, 1, 2), Le(pbag, 0, 2);
  Le(pgen, 41, 2), Le(pgen, 0, 2), Le(pgen, 0, 2), Le(pgen, 0, 2);  // instrument 0
  Name(inst, "Sine");
  Le(inst, 0, 2);
  Name(inst, "EOI");
  Le(inst, 1, 2);
  Le(ibag, 0, 2), Le(ibag, 0, 2), Le(ibag, 2, 2), Le(ibag, 0, 2);
  // Looped continuously, then the sample.
  Le(igen, 54, 2), Le(igen, 1, 2), Le(igen, 53, 2), Le(igen, 0, 2), Le(igen, 0, 2), Le(igen, 0, 2);
  Name(shdr, "Sine");
  Le(shdr, 0, 4), Le(shdr, kPeriod * kPeriods, 4), Le(shdr, kPeriod * 10, 4), Le(shdr, kPeriod * 90, 4);
  Le(shdr, 44100, 4), Le(shdr, kToneKey, 1), Le(shdr, 0, 1), Le(shdr, 0, 2), Le(shdr, 1, 2);
  Name(shdr, "EOS");
  shdr.resize(shdr.size() + 26, 0);
  const Bytes pdta = List("pdta", {Chunk("phdr", phdr), Chunk("pbag", pbag), Chunk("pmod", pmod),
                                   Chunk("pgen", pgen), Chunk("inst", inst), Chunk("ibag", ibag),
                                   Chunk("imod", imod), Chunk("igen", igen), Chunk("shdr", shdr)});
  Bytes body;
  Tag(body, "sfbk");
  for (const Bytes* part : {&info, &sdta, &pdta}) {
    body.insert(body.end(), part->begin(), part->end());
  }
  return Chunk("RIFF", body);
}

// The same tone as a DLS (level 1) bank: instrument 0 of bank 0.
inline Bytes ToneDls() {
  using namespace tone_detail;
  constexpr int kPeriod = 36;
  constexpr int kPeriods = 100;
  Bytes samples;
  for (int i = 0; i < kPeriod * kPeriods; ++i) {
    const auto v = static_cast<std::int16_t>(std::lround(12000.0 * std::sin(2.0 * M_PI * i / kPeriod)));
    Le(samples, static_cast<std::uint16_t>(v), 2);
  }
  Bytes wsmp;  // size, unity note, fine tune, gain, options, one loop
  Le(wsmp, 20, 4), Le(wsmp, kToneKey, 2), Le(wsmp, 0, 2), Le(wsmp, 0, 4), Le(wsmp, 0, 4), Le(wsmp, 1, 4);
  Le(wsmp, 16, 4), Le(wsmp, 0, 4), Le(wsmp, kPeriod * 10, 4), Le(wsmp, kPeriod * 80, 4);
  Bytes rgnh;  // keys 0-127, velocities 0-127
  Le(rgnh, 0, 2), Le(rgnh, 127, 2), Le(rgnh, 0, 2), Le(rgnh, 127, 2), Le(rgnh, 0, 2), Le(rgnh, 0, 2);
  Bytes wlnk;  // the first wave of the pool, mono
  Le(wlnk, 0, 2), Le(wlnk, 0, 2), Le(wlnk, 1, 4), Le(wlnk, 0, 4);
  Bytes insh;  // one region, bank 0, program 0
  Le(insh, 1, 4), Le(insh, 0, 4), Le(insh, 0, 4);
  const Bytes region = List("rgn ", {Chunk("rgnh", rgnh), Chunk("wsmp", wsmp), Chunk("wlnk", wlnk)});
  const Bytes instrument = List("ins ", {Chunk("insh", insh), List("lrgn", {region})});
  Bytes fmt;  // PCM, mono, 44.1 kHz, 16-bit
  Le(fmt, 1, 2), Le(fmt, 1, 2), Le(fmt, 44100, 4), Le(fmt, 88200, 4), Le(fmt, 2, 2), Le(fmt, 16, 2);
  const Bytes wave = List("wave", {Chunk("fmt ", fmt), Chunk("wsmp", wsmp), Chunk("data", samples)});
  Bytes colh, ptbl;
  Le(colh, 1, 4);
  Le(ptbl, 8, 4), Le(ptbl, 1, 4), Le(ptbl, 0, 4);
  Bytes body;
  Tag(body, "DLS ");
  for (const Bytes& part :
       {Chunk("colh", colh), List("lins", {instrument}), Chunk("ptbl", ptbl), List("wvpl", {wave})}) {
    body.insert(body.end(), part.begin(), part.end());
  }
  return Chunk("RIFF", body);
}

// The offset of a sub-chunk's size field in a file, found by its tag.
inline std::size_t SizeFieldOf(const Bytes& file, const char* tag) {
  const std::string text(file.begin(), file.end());
  return text.find(std::string(tag, 4)) + 4;
}

// An RMI file holding the song, an INFO list with the bank offset when one
// is given (>= 0), and the bank when one is given.
inline Bytes RmiWithBank(const Bytes& smf, const Bytes& bank, int bankOffset = -1) {
  using namespace tone_detail;
  Bytes body;
  Tag(body, "RMID");
  const Bytes data = Chunk("data", smf);
  body.insert(body.end(), data.begin(), data.end());
  if (bankOffset >= 0) {
    Bytes dbnk;
    Le(dbnk, static_cast<std::uint32_t>(bankOffset), 2);
    const Bytes info = List("INFO", {Chunk("DBNK", dbnk)});
    body.insert(body.end(), info.begin(), info.end());
  }
  body.insert(body.end(), bank.begin(), bank.end());
  if (bank.size() % 2 != 0) {
    body.push_back(0);
  }
  Bytes out;
  Tag(out, "RIFF");
  Le(out, static_cast<std::uint32_t>(body.size()), 4);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// The energy of a signal at one frequency (a Goertzel filter).
inline double ToneEnergy(const std::vector<float>& samples, std::size_t from, std::size_t to, double hz,
                         double rate = 44100.0) {
  const double c = 2.0 * std::cos(2.0 * M_PI * hz / rate);
  double s1 = 0.0, s2 = 0.0;
  for (std::size_t i = from; i < to && i < samples.size(); ++i) {
    const double s0 = samples[i] + c * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  return s1 * s1 + s2 * s2 - c * s1 * s2;
}

}  // namespace tw::test
