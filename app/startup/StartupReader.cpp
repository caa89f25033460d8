#include "app/startup/StartupReader.h"

#include <fontconfig/fontconfig.h>

namespace tw {

StartupReader::StartupReader()
    : thread_([] {
        // The configuration and the font caches; Qt's font database then
        // lists the fonts from them. A failure leaves Qt to report it.
        static_cast<void>(FcInit());
      }) {}

StartupReader::~StartupReader() { thread_.join(); }

}  // namespace tw
