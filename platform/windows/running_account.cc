// The platform on Windows: the account this program runs as, and the
// rights of the files it makes.
#include "platform/windows/windows_platform.h"

namespace weekrun {

RunningAccount::RunningAccount() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return;
  DWORD size = 0;
  // The first call has no buffer and only reports the size needed; the second fills it. An empty
  // buffer_ is how the other methods recognise that the account is unknown.
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  buffer_.resize(size);
  if (!GetTokenInformation(token, TokenUser, buffer_.data(), size, &size)) buffer_.clear();
  CloseHandle(token);
  ConvertStringSidToSidW(L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464",
                         &trusted_installer_);
  // Comes last because it builds the rights from the SID in buffer_.
  make_new_file_rights();
}

RunningAccount::~RunningAccount() {
  // The Convert functions allocate these with LocalAlloc, so LocalFree must release them.
  if (trusted_installer_) LocalFree(trusted_installer_);
  if (private_rights_) LocalFree(private_rights_);
  if (shared_rights_) LocalFree(shared_rights_);
}

Account RunningAccount::classify(PSID sid) const {
  // Tested before the running account, so a run as SYSTEM counts as administrators and number()
  // gives 0, where an ordinary user gives 1.
  if (IsWellKnownSid(sid, WinBuiltinAdministratorsSid) || IsWellKnownSid(sid, WinLocalSystemSid) ||
      (trusted_installer_ && EqualSid(sid, trusted_installer_))) {
    return Account::administrators;
  }
  if (!buffer_.empty() && EqualSid(sid, user())) return Account::this_account;
  return Account::someone_else;
}

std::optional<std::uint64_t> RunningAccount::number() const {
  if (buffer_.empty()) return std::nullopt;
  return owner_number(classify(user()));
}

std::uint64_t RunningAccount::owner_number(Account account) {
  return account == Account::administrators ? kSystemsOwn
         : account == Account::this_account ? kThisAccount
                                            : kSomeoneElse;
}

SECURITY_ATTRIBUTES* RunningAccount::new_file_rights(bool private_file) {
  PSECURITY_DESCRIPTOR chosen = private_file ? private_rights_ : shared_rights_;
  if (!chosen) return nullptr;
  // Each call overwrites the one attributes_ member, so a returned pointer describes only the
  // latest choice. FALSE keeps child processes from inheriting the handle.
  attributes_ = {sizeof attributes_, chosen, FALSE};
  return &attributes_;
}

void RunningAccount::make_new_file_rights() {
  if (buffer_.empty()) return;
  wchar_t* sid = nullptr;
  if (!ConvertSidToStringSidW(user(), &sid)) return;
  // D:P starts an access list that inherits nothing from the folder. FA is full control and FR,
  // below, is reading; SY, BA and BU are SYSTEM, Administrators and Users.
  const std::wstring owners = std::wstring(L"D:P(A;;FA;;;SY)(A;;FA;;;BA)(A;;FA;;;") + sid + L")";
  LocalFree(sid);
  const std::wstring shared = owners + L"(A;;FR;;;BU)";
  ConvertStringSecurityDescriptorToSecurityDescriptorW(owners.c_str(), SDDL_REVISION_1,
                                                       &private_rights_, nullptr);
  ConvertStringSecurityDescriptorToSecurityDescriptorW(shared.c_str(), SDDL_REVISION_1,
                                                       &shared_rights_, nullptr);
}

}  // namespace weekrun
