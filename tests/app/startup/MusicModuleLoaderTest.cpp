// The music module's opening: this build's module is taken; a module of
// another build (its stamp or its table's size differ), a file that is no
// module and a missing one are refused with the reason, and nothing of
// theirs is used.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>
#include <string>

#include "app/startup/MusicModuleLoader.h"
#include "common/Error.h"

namespace tw {
namespace {

TEST(MusicModuleLoader, TakesThisBuildsModuleOnly) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const std::string notALibrary = folder.path().toStdString() + "/libtunewheel-music.so";
  std::ofstream(notALibrary) << "no shared object here\n";
  struct Case {
    const char* what;
    std::string file;
    bool taken;
    const char* reason;  // a part of the reason given, when refused
  };
  const Case cases[] = {
      {"this build's module", TW_THIS_BUILD_MODULE, true, ""},
      {"a module with another stamp", TW_OTHER_STAMP_MODULE, false, "un'altra compilazione"},
      {"a module whose table has another size", TW_OTHER_SIZE_MODULE, false, "un'altra compilazione"},
      {"a file that is no library", notALibrary, false, "libtunewheel-music.so"},
      {"no file", folder.path().toStdString() + "/missing.so", false, "missing.so"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const MusicModuleOpening opening = OpenMusicModuleFile(c.file);
    EXPECT_EQ(opening.Entry != nullptr, c.taken);
    EXPECT_EQ(opening.Failure.empty(), c.taken);
    EXPECT_NE(opening.Failure.find(c.reason), std::string::npos) << opening.Failure;
    if (c.taken) {
      EXPECT_EQ(&UsableMusicModule(opening), opening.Entry);
      continue;
    }
    // The window's box says why, and how to mend it.
    try {
      static_cast<void>(UsableMusicModule(opening));
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_EQ(e.Number(), kErrPlatform);
      EXPECT_NE(e.Description().find(opening.Failure), std::string::npos) << e.Description();
      EXPECT_NE(e.Description().find("Reinstallare Tunewheel"), std::string::npos) << e.Description();
    }
  }
}

}  // namespace
}  // namespace tw
