// The platform on Windows, one job to a file: files.cc (files, links,
// locks and their rights), clock.cc (the clock and waits), identity.cc (the
// running program), process.cc (the output and the command's start). For
// those files alone.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#define _CRT_RAND_S  // rand_s, before anything includes stdlib.h
#include <stdlib.h>
#include <windows.h>

// After windows.h, which they build on.
#include <aclapi.h>
#include <sddl.h>
#include <shellapi.h>
#include <winioctl.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <optional>

#include "platform/platform.h"
#include "platform/windows/unique_handle.h"
#include "platform/windows/windows_rights.h"

namespace weekrun {

// Text between the program's UTF-8 and the system's wide characters.
std::wstring widen(std::string_view text);
std::string narrow(std::wstring_view text);
// The system's own words for an error, and that error as a failure.
std::string reason_of(DWORD error);
Status failure(DWORD error);
bool is_missing(DWORD error);

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

FileId id_of(HANDLE file);
// Its id and the number of its names (hard links), into `info`.
void read_identity(HANDLE file, FileInfo* info);

// Owners as the trust rule numbers them: 0 for the system's own accounts,
// as root is elsewhere.
constexpr std::uint64_t kSystemsOwn = 0, kThisAccount = 1, kSomeoneElse = 2;

// The account this program runs as (running_account.cc).
class RunningAccount {
 public:
  RunningAccount();
  ~RunningAccount();
  RunningAccount(const RunningAccount&) = delete;
  RunningAccount& operator=(const RunningAccount&) = delete;

  Account classify(PSID sid) const;
  std::optional<std::uint64_t> number() const;
  static std::uint64_t owner_number(Account account);

  // The rights a file this program makes gets instead of its folder's:
  // full control for SYSTEM, Administrators and this account, nothing
  // inherited, and reading for Users unless it is private. A folder's
  // inherited rights may let others write the record or hold its lock.
  // Empty where the account is unknown: the file then gets its folder's.
  // Those rights for a private file; null where the account is unknown.
  PSECURITY_DESCRIPTOR private_rights() const { return private_rights_; }
  SECURITY_ATTRIBUTES* new_file_rights(bool private_file);

 private:
  void make_new_file_rights();
  PSID user() const { return reinterpret_cast<const TOKEN_USER*>(buffer_.data())->User.Sid; }

  std::vector<unsigned char> buffer_;
  PSID trusted_installer_ = nullptr;
  PSECURITY_DESCRIPTOR private_rights_ = nullptr;
  PSECURITY_DESCRIPTOR shared_rights_ = nullptr;
  SECURITY_ATTRIBUTES attributes_ = {};
};

// The owner of an open file or directory, and whether anyone but the
// system's own accounts and this one may change it, from its security
// descriptor. A volume that keeps none (FAT) has no owners, as DOS.

// The owner and rights of an open file or directory, into `info`.
void read_rights(HANDLE handle, bool is_directory, const RunningAccount& account, FileInfo* info);
// What lies at a name, a link not followed.
Status look_at(const std::wstring& path, FileInfo* info, const RunningAccount& account);

class WindowsPlatform final : public Platform {
 public:
  WindowsPlatform();
  ~WindowsPlatform() override;
  void print(std::string_view text) override;
  // The console takes wide characters; a file or a pipe gets UTF-8 with the
  // CR LF line ends of a text file, as the C library's text mode gives them.
  // What standard output refuses is lost.
  void flush() override;
  Status read_clock(LocalTime* now) override;
  // The time zone's rules are not judged here: every minute is taken as one.
  ClockPlace place_on_clock(const LocalTime&) override { return {}; }
  // cmd.exe's own search (PATHEXT, the current folder first) is not judged.
  Status find_program(const std::string&, std::string* found) override;
  // Windows hands the full path of the executable whatever it was started
  // by: no typed name is asked for.
  ProgramFacts program_facts(const std::string& argument_zero) override;
  FileId program_id() override;
  // Owners are read from security descriptors: the system's own accounts
  // count as root does elsewhere.
  const SystemTraits& traits() const override { return traits_; }
  Status inspect(const std::string& path, FileInfo* info) override;
  Status read_file(const std::string& path, std::size_t limit, std::string* content) override;
  Status create_file(const std::string& path, const FileMode& mode,
                     std::unique_ptr<WritableFile>* file) override;
  Status list_directory(const std::string& directory, std::vector<std::string>* names) override;
  Status remove_file(const std::string& path) override;
  // Write-through: the move is on the disk when it returns.
  Status rename_file(const std::string& from, const std::string& to) override;
  Status sync_directory(const std::string&) override { return Status::ok(); }
  // Links are read as they are written; a directory is taken as named.
  Status physical_directory(const std::string& directory, std::string* physical) override;
  // Telling beforehand would mean judging the token against every access
  // list on the way; the run reports what it meets.
  Status may_access(const std::string&, Access) override { return Status::ok(); }
  Status open_lock(const std::string& path, std::unique_ptr<LockFile>* lock) override;
  Status random_number(std::uint64_t* number) override;
  // Windows keeps no table of held locks to read.
  Status lock_holder(const FileId&, LockHolder*) override { return Status::failed({}); }
  void pause(std::chrono::milliseconds how_long) override;
  // COMSPEC, or cmd.exe when it is unset or cannot be started, with "/s /c"
  // and the command line in one outer pair of quotes: cmd.exe takes those
  // away and runs the rest exactly as typed.
  // A failed start comes back: the caller gives the day back itself.
  Status may_start(const std::string& command_line, std::string* processor) override;
  Status start_command(const std::string& command_line, const GiveBack&, std::string* processor,
                       std::unique_ptr<RunningCommand>* command) override;

 private:
  static std::wstring module_path();
  // `processor` null: the first word of the line, searched as the system searches.
  static bool start(const wchar_t* processor, std::wstring line,
                    std::unique_ptr<RunningCommand>* command);

  RunningAccount account_;
  SystemTraits traits_;
  std::string output_;
};

}  // namespace weekrun
