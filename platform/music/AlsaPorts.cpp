/*
 * Lists the sequencer ports other clients accept MIDI on, and sends MIDI bytes to one of them.
 * OpenSequencer returns null before touching the library when the device node is absent, so
 * callers treat "no sequencer" as an empty or failed result. ListAlsaOutputPorts walks every
 * client and its ports, keeping those that take both direct writes and subscriptions. AlsaPlayback
 * opens its own client, creates a readable port, subscribes it to the chosen port and keeps a
 * byte-to-event encoder. Write then turns each message into one event and delivers it at once to
 * that subscription.
 */
#include "platform/music/AlsaPorts.h"

#include <alsa/asoundlib.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

#include "common/Error.h"
#include "common/MidiBytes.h"
#include "platform/music/LibraryLog.h"
#include "platform/music/Player.h"

namespace tw {

void SeqDeleter::operator()(snd_seq_t* seq) const noexcept { snd_seq_close(seq); }
void MidiEncoderDeleter::operator()(snd_midi_event_t* e) const noexcept { snd_midi_event_free(e); }

namespace {

constexpr const char* kSequencerDevice = "/dev/snd/seq";
constexpr const char* kClientName = "Tunewheel";
// Both bits are required: a port that accepts writes but not subscriptions could not be reached
// through snd_seq_connect_to.
constexpr unsigned kWritable = SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;
// The longest a message may wait in the encoder (SysEx included).
constexpr long kEncoderBytes = 4096;

std::unique_ptr<snd_seq_t, SeqDeleter> OpenSequencer(int mode) {
  if (::access(kSequencerDevice, F_OK) != 0) {
    return nullptr;
  }
  // Installed before the open, so what the library reports while opening is there for
  // TakeLibraryError in AlsaPlayback's failure message.
  InstallLibraryLogs();
  snd_seq_t* seq = nullptr;
  if (snd_seq_open(&seq, "default", mode, 0) < 0) {
    return nullptr;
  }
  return std::unique_ptr<snd_seq_t, SeqDeleter>(seq);
}

}  // namespace

void ReadAlsaConfiguration() noexcept {
  // The library keeps the tree for the process under its own lock; a
  // failure here is met again, and reported, where a sequencer opens.
  static_cast<void>(snd_config_update());
}

std::vector<AlsaPort> ListAlsaOutputPorts() {
  std::vector<AlsaPort> ports;
  auto seq = OpenSequencer(SND_SEQ_OPEN_OUTPUT);
  if (!seq) {
    return ports;
  }
  const int self = snd_seq_client_id(seq.get());
  snd_seq_client_info_t* client = nullptr;
  snd_seq_port_info_t* port = nullptr;
  snd_seq_client_info_alloca(&client);
  snd_seq_port_info_alloca(&port);
  // Starting at -1 makes query_next_client return the first client, then each next one until it
  // fails.
  snd_seq_client_info_set_client(client, -1);
  while (snd_seq_query_next_client(seq.get(), client) >= 0) {
    const int id = snd_seq_client_info_get_client(client);
    // The system client and this process's own client are never offered as outputs.
    if (id == SND_SEQ_CLIENT_SYSTEM || id == self) {
      continue;
    }
    snd_seq_port_info_set_client(port, id);
    // Reset for each client, so the port walk starts at that client's first port rather than after
    // the last one seen.
    snd_seq_port_info_set_port(port, -1);
    while (snd_seq_query_next_port(seq.get(), port) >= 0) {
      const unsigned caps = snd_seq_port_info_get_capability(port);
      if ((caps & kWritable) == kWritable && !(caps & SND_SEQ_PORT_CAP_NO_EXPORT)) {
        // The name points into the port info, which the next query overwrites; the std::string
        // copies it first.
        ports.push_back(AlsaPort{snd_seq_port_info_get_name(port), id, snd_seq_port_info_get_port(port)});
      }
    }
  }
  return ports;
}

AlsaPlayback::AlsaPlayback(const AlsaPort& port, double sampleRate)
    : PortPlayback(sampleRate), seq_(OpenSequencer(SND_SEQ_OPEN_OUTPUT)) {
  // Every failure throws the same error, naming the port and appending the library's last message.
  const auto fail = [&port] {
    throw Error(kErrPlatform, "Impossibile usare la porta MIDI " + port.Name + ". " + TakeLibraryError());
  };
  if (!seq_) {
    fail();
  }
  snd_seq_set_client_name(seq_.get(), kClientName);
  ownPort_ =
      snd_seq_create_simple_port(seq_.get(), kClientName, SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ,
                                 SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
  // The connection is tried only when the port was created; it subscribes the destination, which
  // is what set_subs in Write delivers to.
  if (ownPort_ < 0 || snd_seq_connect_to(seq_.get(), ownPort_, port.Client, port.Port) < 0) {
    fail();
  }
  snd_midi_event_t* encoder = nullptr;
  if (snd_midi_event_new(kEncoderBytes, &encoder) < 0) {
    fail();
  }
  // If any step above throws, seq_ is already built, so its deleter closes the sequencer.
  encoder_.reset(encoder);
}

AlsaPlayback::~AlsaPlayback() {
  // The thread ends and the last silencing is written while the sequencer is open.
  Finish();
}

void AlsaPlayback::Write(std::span<const std::uint8_t> message) {
  snd_seq_event_t ev;
  snd_seq_ev_clear(&ev);
  // The encoder keeps state between calls; resetting it means each message is encoded on its own,
  // with nothing left over from the one before.
  snd_midi_event_reset_encode(encoder_.get());
  // A result of zero or less, or no event type, means the bytes did not make a complete event; the
  // message is dropped without error.
  if (snd_midi_event_encode(encoder_.get(), message.data(), static_cast<long>(message.size()), &ev) <= 0 ||
      ev.type == SND_SEQ_EVENT_NONE) {
    return;
  }
  snd_seq_ev_set_source(&ev, ownPort_);
  snd_seq_ev_set_subs(&ev);
  // Sent to every subscriber of ownPort_ with no queue, and written straight out, so nothing needs
  // draining afterwards.
  snd_seq_ev_set_direct(&ev);
  snd_seq_event_output_direct(seq_.get(), &ev);
}

}  // namespace tw
