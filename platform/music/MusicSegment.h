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

  void SetStandardMidiFile() override { standardMidiFile_ = true; }
  void SetAutoDownloadEnable(bool enable) override { autoDownload_ = enable; }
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
  bool standardMidiFile_ = false;
  // Every instrument of the SoundFont is loaded with it, so the switch
  // changes nothing: a song always sounds with its own instruments.
  bool autoDownload_ = false;
};

}  // namespace tw
