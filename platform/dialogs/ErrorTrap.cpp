/*
 * Rethrows the exception being handled to sort it by type and shows its text in an information
 * box.
 */
#include "platform/dialogs/ErrorTrap.h"

#include <new>

#include "common/Error.h"
#include "platform/dialogs/MsgBox.h"

namespace tw {

void ShowCaughtFailure() {
  try {
    throw;
  } catch (const Error& e) {
    MsgBox(e.Description(), kVbInformation);
  } catch (const std::bad_alloc&) {
    MsgBox(kOutOfMemoryText, kVbInformation);
  } catch (const std::exception& e) {
    MsgBox(e.what(), kVbInformation);
  }
}

}  // namespace tw
