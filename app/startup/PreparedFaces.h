#pragma once

#include <QFont>
#include <thread>
#include <vector>

namespace tw {

// Looks the faces up on a thread of its own while the GUI thread goes on.
// The first lookup fills Qt's font database from fontconfig and matches each
// face; the database keeps both for every thread, so the GUI thread's first
// text finds them ready instead of doing that work before its first picture.
// Needs the application object (the database comes with it); the thread is
// joined when the returned object goes.
std::jthread PrepareFaces(std::vector<QFont> faces);

}  // namespace tw
