#pragma once

class QWidget;

namespace tw {

// A request to end the program from outside (SIGTERM from the session, SIGINT
// from Ctrl+C in a terminal, SIGHUP when the terminal goes) closes the window
// as the user would: the song is stopped, which silences an external MIDI
// device that would otherwise hold its notes, and the settings are saved.
// A second request while the first is handled ends the program at once, and
// so does any request once the window is closing, whoever closed it: the
// shutdown that follows may wait on a hung sound server.
// Call once, on the GUI thread, with the window that lives until the end.
void CloseOnTerminationSignals(QWidget& window);

}  // namespace tw
