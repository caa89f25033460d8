// The image buttons' design-data reader over arbitrary text: it must refuse or
// accept without fault, and what it accepts must write and read back the same.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "widgets/imgbtn/DesignData.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // The parse result is a variant; anything but a DesignData is a refusal, which is accepted.
  const auto parsed = tw::ParseDesignData(text);
  const auto* first = std::get_if<tw::DesignData>(&parsed);
  if (first == nullptr) {
    return 0;
  }
  for (const auto& instance : first->Instances()) {
    for (const auto& entry : instance.Bag.Entries()) {
      // Each entry is read as every type; a tw::Error is an accepted refusal, while any other
      // exception escapes and the fuzzer reports it.
      try {
        (void)instance.Bag.ReadInt32(entry.Key, 0);
      } catch (const tw::Error&) {
      }
      try {
        (void)instance.Bag.ReadColor(entry.Key, 0);
      } catch (const tw::Error&) {
      }
      try {
        (void)instance.Bag.ReadSingle(entry.Key, 0);
      } catch (const tw::Error&) {
      }
    }
  }
  // Writing the accepted data and parsing it again must give the same instances, names, keys and
  // values, in the same order.
  const auto again = tw::ParseDesignData(tw::FormatDesignData(*first));
  const auto* second = std::get_if<tw::DesignData>(&again);
  if (second == nullptr || second->Instances().size() != first->Instances().size()) {
    // Aborting marks the input as failing so libFuzzer keeps it.
    std::abort();
  }
  for (std::size_t i = 0; i < first->Instances().size(); ++i) {
    const auto& a = first->Instances()[i];
    const auto& b = second->Instances()[i];
    if (a.Name != b.Name || a.Bag.Entries().size() != b.Bag.Entries().size()) {
      std::abort();
    }
    for (std::size_t j = 0; j < a.Bag.Entries().size(); ++j) {
      if (a.Bag.Entries()[j].Key != b.Bag.Entries()[j].Key ||
          a.Bag.Entries()[j].Value != b.Bag.Entries()[j].Value) {
        std::abort();
      }
    }
  }
  return 0;
}
