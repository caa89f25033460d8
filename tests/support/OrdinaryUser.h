#pragma once

#include <unistd.h>

namespace tw::test {

// Permission bits do not bind the superuser. While this lives, a process run
// as the superuser acts as the ordinary user "nobody" (65534) in every file
// check, so that a file it may not read or write is refused as it would be
// for any user; an ordinary user stays as it is. Single-threaded tests only.
class OrdinaryUser {
 public:
  static constexpr uid_t kNobody = 65534;

  OrdinaryUser() {
    if (::geteuid() != 0) {
      ready_ = true;
      return;
    }
    groupSwitched_ = ::setegid(kNobody) == 0;
    userSwitched_ = groupSwitched_ && ::seteuid(kNobody) == 0;
    ready_ = userSwitched_;
  }
  ~OrdinaryUser() {
    if (userSwitched_) {
      static_cast<void>(::seteuid(0));
    }
    if (groupSwitched_) {
      static_cast<void>(::setegid(0));
    }
  }
  OrdinaryUser(const OrdinaryUser&) = delete;
  OrdinaryUser& operator=(const OrdinaryUser&) = delete;

  // False when the superuser could not become an ordinary user (no capability
  // to change users): permission checks then cannot be tested here.
  bool Ready() const { return ready_; }

 private:
  bool ready_ = false;
  bool groupSwitched_ = false;
  bool userSwitched_ = false;
};

}  // namespace tw::test
