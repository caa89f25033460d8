#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/MusicPlatform.h"
#include "platform/music/Player.h"
#include "platform/music/SongFontStack.h"

namespace tw {

class MusicSegment final : public DirectMusicSegment {
 public:
  explicit MusicSegment(std::shared_ptr<const SongData> data, std::shared_ptr<const SongBank> bank = nullptr)
      : data_(std::move(data)), bank_(std::move(bank)) {}

  // Every song here is read from its bytes, whatever its name, and every
  // instrument of the SoundFont is loaded with it: both switches change nothing.
  void SetStandardMidiFile() override {}
  void SetAutoDownloadEnable(bool) override {}
  void SetStartPoint(std::int32_t musicTime) override;
  std::int32_t GetLength() override { return data_->song.Length; }
  std::vector<TempoPoint> GetTempoMap() override { return data_->tempo.Points(); }
  std::vector<LyricSyllable> GetLyrics() override;
  std::string GetBankWarning() override { return bankWarning_; }

  const std::shared_ptr<const SongData>& Data() const noexcept { return data_; }
  std::int32_t StartPoint() const noexcept { return startPoint_; }
  // The sound bank the song's file carries, nullptr when none.
  const std::shared_ptr<const SongBank>& Bank() const noexcept { return bank_; }
  void SetBankWarning(std::string warning) { bankWarning_ = std::move(warning); }

 private:
  std::shared_ptr<const SongData> data_;
  std::shared_ptr<const SongBank> bank_;
  std::string bankWarning_;
  std::int32_t startPoint_ = 0;
};

}  // namespace tw
