#include "settings/PlayerSettings.h"

#include <exception>
#include <functional>

#include "platform/files/Files.h"
#include "settings/MdlUIF.h"
#include "settings/PlayerSettingsTarget.h"
#include "settings/SettingText.h"

namespace tw {

namespace {

constexpr const char* kKeyFormTop = "Form.Top";
constexpr const char* kKeyFormLeft = "Form.Left";
constexpr const char* kKeyLoopMode = "LoopMode";
constexpr const char* kKeyVolume = "Volume";

// Applies one setting. A window that refuses the value keeps the setting as it
// was; loading goes on with the next record.
template <typename Value>
void Apply(const std::optional<Value>& value, const std::function<void(Value)>& set) {
  if (!value) {
    return;
  }
  try {
    set(*value);
  } catch (const std::exception&) {
  }
}

}  // namespace

void LoadSettingsFrom(const std::string& path, PlayerSettingsTarget& window) {
  const std::int32_t handle = OpenUIF(path, false, false);
  if (handle == 0) {
    return;
  }
  const FileCloser closer(handle);
  const std::string separator = LocaleDecimalSeparator();
  std::string key;
  std::string value;
  try {
    while (!AtEndOfFile(handle)) {
      // A record without a value (no "=") would otherwise leave the previous
      // record's value in place and apply it to this record's setting.
      value.clear();
      ReadUIFKey(key, value, 0, {});
      // Keys are compared exactly, letter case included.
      if (key == kKeyFormTop) {
        Apply<float>(ParseReal(value, separator), [&](float v) { window.SetFormTop(v); });
      } else if (key == kKeyFormLeft) {
        Apply<float>(ParseReal(value, separator), [&](float v) { window.SetFormLeft(v); });
      } else if (key == kKeyLoopMode) {
        Apply<std::int16_t>(ParseBoolean(value, separator), [&](std::int16_t v) { window.SetLoopValue(v); });
      } else if (key == kKeyVolume) {
        Apply<float>(ParseReal(value, separator), [&](float v) { window.SetVolumeKnobLeft(v); });
      }
    }
  } catch (const std::exception&) {
    // A file that cannot be read to its end keeps what was read so far;
    // loading shows no message.
  }
}

void SaveSettingsTo(const std::string& path, PlayerSettingsTarget& window) {
  const std::int32_t handle = OpenUIF(path, true, false);
  if (handle == 0) {
    return;
  }
  const FileCloser closer(handle);
  try {
    WriteUIFKey(kKeyFormTop, window.FormTop(), 0, {});
    WriteUIFKey(kKeyFormLeft, window.FormLeft(), 0, {});
    WriteUIFKey(kKeyLoopMode, static_cast<std::int32_t>(window.LoopValue()), 0, {});
    WriteUIFKey(kKeyVolume, window.VolumeKnobLeft(), 0, {});
  } catch (const std::exception&) {
    // A failure at exit (a full disk) is not reported: the program closes all
    // the same, and the next start reads the records that were written.
  }
}

void LoadSettings(PlayerSettingsTarget& window) {
  try {
    LoadSettingsFrom(SettingsFilePath(), window);
  } catch (const std::exception&) {
  }
}

void SaveSettings(PlayerSettingsTarget& window) {
  try {
    SaveSettingsTo(SettingsFilePath(), window);
  } catch (const std::exception&) {
  }
}

}  // namespace tw
