/*
 * Builds the events that bring a receiver to the state a song has reached at startTick. Each
 * channel the song uses is first reset to fixed defaults. Then the events before startTick are
 * replayed into per-channel state, with SysEx and escape events copied through as they come. Last,
 * each channel's remembered state is emitted. Notes and key pressure are not carried over.
 */
#include "platform/music/Chase.h"

#include <array>
#include <optional>

#include "common/MidiBytes.h"

namespace tw {

namespace {

// Data2 defaults to 0 for messages that carry one data byte, such as program change.
SongEvent Message(std::uint8_t status, std::uint8_t data1, std::uint8_t data2 = 0) {
  SongEvent e;
  e.Kind = SongEventKind::Channel;
  e.Status = status;
  e.Data1 = data1;
  e.Data2 = data2;
  return e;
}

// A parameter written through data entry: registered or not, its number, and
// the data bytes last written to it.
struct Parameter {
  bool Registered = true;
  std::uint8_t Msb = 0;
  std::uint8_t Lsb = 0;
  // Optional so that only the data bytes the song actually wrote are replayed.
  std::optional<std::uint8_t> DataMsb;
  std::optional<std::uint8_t> DataLsb;
};

struct ChannelState {
  // Indexed by controller number; empty means not written since the start or since the last Reset
  // All Controllers.
  std::array<std::optional<std::uint8_t>, 128> Controllers{};
  // Bank as it stood when the program was last changed.
  std::optional<std::uint8_t> Program;
  // Taken when the program changes, so a bank select written later, with no program change, does
  // not change which program is restored.
  std::uint8_t ProgramBankMsb = 0;
  std::uint8_t ProgramBankLsb = 0;
  std::optional<std::uint16_t> PitchBend;
  std::optional<std::uint8_t> Pressure;
  // The parameter selected now (RPN/NRPN numbers as last written).
  bool SelectedRegistered = true;
  // Both halves equal to kNullParameter means no parameter is selected, and data entry is then
  // ignored.
  std::uint8_t SelectedMsb = kNullParameter;
  std::uint8_t SelectedLsb = kNullParameter;
  // The selection is replayed only if the song wrote one; otherwise the null selection from
  // ResetToDefaults stands.
  bool SelectionWritten = false;
  std::vector<Parameter> Parameters;

  // Finds the selected parameter or appends a new one; the pointer is used at once, before any
  // later push_back could move it.
  Parameter* Selected() {
    if (SelectedMsb == kNullParameter && SelectedLsb == kNullParameter) {
      return nullptr;
    }
    for (Parameter& p : Parameters) {
      if (p.Registered == SelectedRegistered && p.Msb == SelectedMsb && p.Lsb == SelectedLsb) {
        return &p;
      }
    }
    Parameters.push_back(Parameter{SelectedRegistered, SelectedMsb, SelectedLsb, {}, {}});
    return &Parameters.back();
  }

  void Control(std::uint8_t number, std::uint8_t value) {
    switch (number) {
      case kCcRpnMsb:
      case kCcRpnLsb:
        // Switching from NRPN to RPN clears both halves, so one written half does not pair with
        // the other kind's leftover half. For example, with NRPN 1/8 selected, an RPN MSB of 0
        // gives the registered parameter 0 with kNullParameter as LSB.
        if (!SelectedRegistered) {
          SelectedMsb = SelectedLsb = kNullParameter;
        }
        SelectedRegistered = true;
        (number == kCcRpnMsb ? SelectedMsb : SelectedLsb) = value;
        SelectionWritten = true;
        return;
      case kCcNrpnMsb:
      case kCcNrpnLsb:
        if (SelectedRegistered) {
          SelectedMsb = SelectedLsb = kNullParameter;
        }
        SelectedRegistered = false;
        (number == kCcNrpnMsb ? SelectedMsb : SelectedLsb) = value;
        SelectionWritten = true;
        return;
      case kCcDataEntryMsb:
      case kCcDataEntryLsb:
        // A parameter is recorded only once data is written to it.
        if (Parameter* p = Selected()) {
          (number == kCcDataEntryMsb ? p->DataMsb : p->DataLsb) = value;
        }
        return;
      case kCcDataIncrement:
      case kCcDataDecrement:
        // Relative steps cannot be replayed without the receiver's value; rare in files.
        return;
      case kCcResetAllControllers:
        // Reset All Controllers leaves volume, pan, bank and parameters as they are.
        for (std::size_t i = 0; i < Controllers.size(); ++i) {
          // Reverb and chorus are kept as well.
          if (i != kCcBankMsb && i != kCcBankLsb && i != kCcVolume && i != kCcPan && i != kCcReverb &&
              i != kCcChorus) {
            Controllers[i].reset();
          }
        }
        PitchBend.reset();
        Pressure.reset();
        return;
      default:
        // Numbers from kCcFirstChannelMode up are channel mode messages and are not stored as
        // controllers.
        if (number < kCcFirstChannelMode) {
          Controllers[number] = value;
        }
        return;
    }
  }
};

// Gives every used channel the same baseline, whatever the receiver held before: volume 100, pan
// 64, no reverb or chorus, bank 0 and program 0.
void ResetToDefaults(std::uint8_t ch, std::vector<SongEvent>& out) {
  out.push_back(Message(kControlChange | ch, kCcResetAllControllers, 0));
  out.push_back(Message(kControlChange | ch, kCcVolume, 100));
  out.push_back(Message(kControlChange | ch, kCcPan, 64));
  out.push_back(Message(kControlChange | ch, kCcReverb, 0));
  out.push_back(Message(kControlChange | ch, kCcChorus, 0));
  out.push_back(Message(kControlChange | ch, kCcBankMsb, 0));
  out.push_back(Message(kControlChange | ch, kCcBankLsb, 0));
  out.push_back(Message(kProgramChange | ch, 0));
  // Pitch-bend range back to two semitones, then no parameter selected.
  out.push_back(Message(kControlChange | ch, kCcRpnMsb, 0));
  out.push_back(Message(kControlChange | ch, kCcRpnLsb, 0));
  out.push_back(Message(kControlChange | ch, kCcDataEntryMsb, 2));
  out.push_back(Message(kControlChange | ch, kCcDataEntryLsb, 0));
  out.push_back(Message(kControlChange | ch, kCcRpnMsb, kNullParameter));
  out.push_back(Message(kControlChange | ch, kCcRpnLsb, kNullParameter));
}

// Bank and program come first, then the controllers, then parameter data, then the selection, then
// bend and pressure. The bank controllers are also emitted in the loop, so a bank chosen after the
// last program stays pending. For example, bank MSB 1, program 5, bank MSB 2 emits MSB 1, program
// 5, and later CC 0 = 2.
void EmitState(std::uint8_t ch, const ChannelState& s, std::vector<SongEvent>& out) {
  if (s.Program) {
    out.push_back(Message(kControlChange | ch, kCcBankMsb, s.ProgramBankMsb));
    out.push_back(Message(kControlChange | ch, kCcBankLsb, s.ProgramBankLsb));
    out.push_back(Message(kProgramChange | ch, *s.Program));
  }
  for (std::size_t number = 0; number < s.Controllers.size(); ++number) {
    if (s.Controllers[number]) {
      out.push_back(Message(kControlChange | ch, static_cast<std::uint8_t>(number), *s.Controllers[number]));
    }
  }
  for (const Parameter& p : s.Parameters) {
    // A parameter that was selected but never given data is not replayed.
    if (!p.DataMsb && !p.DataLsb) {
      continue;
    }
    out.push_back(Message(kControlChange | ch, p.Registered ? kCcRpnMsb : kCcNrpnMsb, p.Msb));
    out.push_back(Message(kControlChange | ch, p.Registered ? kCcRpnLsb : kCcNrpnLsb, p.Lsb));
    if (p.DataMsb) {
      out.push_back(Message(kControlChange | ch, kCcDataEntryMsb, *p.DataMsb));
    }
    if (p.DataLsb) {
      out.push_back(Message(kControlChange | ch, kCcDataEntryLsb, *p.DataLsb));
    }
  }
  // Leaves selected whatever the song had selected, so data entry after startTick reaches the same
  // parameter.
  if (s.SelectionWritten) {
    out.push_back(Message(kControlChange | ch, s.SelectedRegistered ? kCcRpnMsb : kCcNrpnMsb, s.SelectedMsb));
    out.push_back(Message(kControlChange | ch, s.SelectedRegistered ? kCcRpnLsb : kCcNrpnLsb, s.SelectedLsb));
  }
  if (s.PitchBend) {
    // Low seven bits in Data1, high seven in Data2; for example, centre 8192 gives 0 and 64.
    out.push_back(Message(kPitchBend | ch, static_cast<std::uint8_t>(*s.PitchBend & kDataMask),
                          static_cast<std::uint8_t>(*s.PitchBend >> 7)));
  }
  if (s.Pressure) {
    out.push_back(Message(kChannelPressure | ch, *s.Pressure));
  }
}

}  // namespace

// One bit per channel; with 16 channels the mask fits in a uint16_t.
std::uint16_t ChannelsUsed(const Song& song) {
  std::uint16_t mask = 0;
  for (const SongEvent& e : song.Events) {
    if (e.Kind == SongEventKind::Channel && IsChannelStatus(e.Status)) {
      mask = static_cast<std::uint16_t>(mask | (1u << ChannelOf(e.Status)));
    }
  }
  return mask;
}

// Stops at the first event at or after startTick, so only events earlier in song.Events count.
std::vector<SongEvent> BuildChase(const Song& song, std::int32_t startTick) {
  std::vector<SongEvent> out;
  const std::uint16_t used = ChannelsUsed(song);
  for (std::uint8_t ch = 0; ch < kChannelCount; ++ch) {
    if (used & (1u << ch)) {
      ResetToDefaults(ch, out);
    }
  }
  std::array<ChannelState, kChannelCount> channels{};
  for (const SongEvent& e : song.Events) {
    if (e.Time >= startTick) {
      break;
    }
    // Copied in song order, after the resets but before any channel state is emitted.
    if (e.Kind == SongEventKind::SysEx || e.Kind == SongEventKind::Escape) {
      out.push_back(e);
      continue;
    }
    if (e.Kind != SongEventKind::Channel || !IsChannelStatus(e.Status)) {
      continue;
    }
    ChannelState& s = channels[ChannelOf(e.Status)];
    switch (KindOf(e.Status)) {
      case kControlChange:
        s.Control(e.Data1 & kDataMask, e.Data2 & kDataMask);
        break;
      case kProgramChange:
        s.Program = static_cast<std::uint8_t>(e.Data1 & kDataMask);
        s.ProgramBankMsb = s.Controllers[kCcBankMsb].value_or(0);
        s.ProgramBankLsb = s.Controllers[kCcBankLsb].value_or(0);
        break;
      case kPitchBend:
        // For example, Data1 0 and Data2 64 give 8192.
        s.PitchBend = static_cast<std::uint16_t>((e.Data1 & kDataMask) | ((e.Data2 & kDataMask) << 7));
        break;
      case kChannelPressure:
        s.Pressure = static_cast<std::uint8_t>(e.Data1 & kDataMask);
        break;
      default:  // notes and key pressure are not chased
        break;
    }
  }
  for (std::uint8_t ch = 0; ch < kChannelCount; ++ch) {
    // A channel with no events before startTick has empty state, so it emits nothing here.
    EmitState(ch, channels[ch], out);
  }
  return out;
}

}  // namespace tw
