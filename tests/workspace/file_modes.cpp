/*
 * Provides two scoped guards for tests that need file permission checks to apply.
 * FileModesEnforced clears the DAC override and read-search capabilities from the effective set
 * through raw capget and capset calls and puts the saved effective sets back when destroyed.
 * ActingAsNobody, only when run as root, switches effective group then user to NobodyUser and
 * restores both afterwards.
 */
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "tests/workspace/workspace_fixture.h"

namespace {

// The capabilities that let root read, write and search regardless of file modes.
constexpr uint32_t ModeOverrides = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

// Version 3 of the capability interface uses two data words, hence the array of two; pid 0 in the
// header targets the calling thread.
bool CapabilityCall(long call, __user_cap_data_struct (&data)[2]) {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  return syscall(call, &header, data) == 0;
}

}  // namespace

FileModesEnforced::FileModesEnforced() {
  __user_cap_data_struct data[2]{};
  if (!CapabilityCall(SYS_capget, data)) ADD_FAILURE() << "capget failed";
  savedEffective_[0] = data[0].effective;
  savedEffective_[1] = data[1].effective;
  // Both capability numbers are below 32, so only the first data word needs clearing.
  data[0].effective &= ~ModeOverrides;
  if (!CapabilityCall(SYS_capset, data)) ADD_FAILURE() << "capset failed";
}

FileModesEnforced::~FileModesEnforced() {
  __user_cap_data_struct data[2]{};
  CapabilityCall(SYS_capget, data);
  data[0].effective = savedEffective_[0];
  data[1].effective = savedEffective_[1];
  CapabilityCall(SYS_capset, data);
}

ActingAsNobody::ActingAsNobody() : savedUser_(geteuid()), savedGroup_(getegid()) {
  // Other users need no switch, so the constructor and destructor both do nothing for them.
  if (savedUser_ != 0) return;
  // The group goes first because once the effective user is no longer root, setegid would be
  // refused.
  if (setegid(NobodyUser) != 0 || seteuid(NobodyUser) != 0) ADD_FAILURE() << "cannot act as nobody";
}

ActingAsNobody::~ActingAsNobody() {
  if (savedUser_ != 0) return;
  // The user is restored first so that root's rights are back before the group is reset.
  if (seteuid(savedUser_) != 0 || setegid(savedGroup_) != 0) ADD_FAILURE() << "cannot act as root";
}
