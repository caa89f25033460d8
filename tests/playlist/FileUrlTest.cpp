#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "playlist/FileUrl.h"

namespace tw {
namespace {

TEST(FileUrl, NamesTheLocalPathItEncodes) {
  struct Case {
    std::string url;
    std::optional<std::string> path;
  };
  const Case cases[] = {
      {"file:///music/a.mid", "/music/a.mid"},
      {"file:///music/a%20b%2Cc.mid", "/music/a b,c.mid"},
      {"FILE:///Music/A.MID", "/Music/A.MID"},
      {"file://localhost/music/a.mid", "/music/a.mid"},
      {"file://LocalHost/music/a.mid", "/music/a.mid"},
      {"file:/music/a.mid", "/music/a.mid"},
      {"file:///m%C3%BAsica/caf%c3%a9.mid",
       "/m\xC3\xBAsica/caf\xC3\xA9.mid"},             // bytes as escaped, any hex case
      {"file:///music/100%.mid", "/music/100%.mid"},  // a bare % stays
      {"file:///music/a%2", "/music/a%2"},            // cut short at the end
      {"file:///music/a%zz.mid", "/music/a%zz.mid"},
      {"file:///music/%23hash.mid", "/music/#hash.mid"},
      {"file:///music/a.mid#fragment", "/music/a.mid"},  // an unescaped # ends the path
      {"file:///music/a.mid?query", "/music/a.mid"},
      {"file://server/music/a.mid", std::nullopt},  // another host: no local path
      {"file://localhostx/a.mid", std::nullopt},
      {"file://", std::nullopt},
      {"file:", std::nullopt},
      {"file:music/a.mid", std::nullopt},
      {"file:///music/a%00b.mid", std::nullopt},  // a NUL cannot be part of a file name
      {"/music/a.mid", std::nullopt},
      {"music/file:///a.mid", std::nullopt},
      {"http://example.org/a.mid", std::nullopt},
      {"fil", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(FileUrlPath(c.url), c.path);
  }
}

}  // namespace
}  // namespace tw
