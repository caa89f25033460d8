#include "app/StartupReader.h"

#include <fontconfig/fontconfig.h>

namespace tw {

StartupReader::StartupReader(std::function<void()> more)
    : thread_([more = std::move(more)] {
        // The configuration and the font caches; Qt's font database then
        // lists the fonts from them. A failure leaves Qt to report it.
        static_cast<void>(FcInit());
        if (more) {
          more();
        }
      }) {}

StartupReader::~StartupReader() { thread_.join(); }

}  // namespace tw
