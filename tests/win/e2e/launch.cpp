// Starts a Windows program under wine with the environment a test chose, which wine itself would
// otherwise overwrite from its registry: every variable PLIM_SET_<name> becomes <name>, and the
// names listed in PLIM_UNSET (separated by commas) are removed. Waits for the program and ends
// with its exit code; when this launcher is killed, the program goes with it (a job object).
#include <windows.h>

#include <string>
#include <vector>

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 2;
  const std::wstring prefix = L"PLIM_SET_";
  std::vector<std::pair<std::wstring, std::wstring>> sets;
  wchar_t* block = ::GetEnvironmentStringsW();
  for (wchar_t* entry = block; *entry; entry += wcslen(entry) + 1) {
    std::wstring text = entry;
    if (text.rfind(prefix, 0) != 0) continue;
    auto eq = text.find(L'=', prefix.size());
    if (eq != std::wstring::npos)
      sets.emplace_back(text.substr(prefix.size(), eq - prefix.size()), text.substr(eq + 1));
  }
  ::FreeEnvironmentStringsW(block);
  for (const auto& [name, value] : sets) ::SetEnvironmentVariableW(name.c_str(), value.c_str());
  wchar_t unset[4096];
  DWORD n = ::GetEnvironmentVariableW(L"PLIM_UNSET", unset, 4096);
  if (n > 0 && n < 4096) {
    std::wstring names(unset, n);
    std::size_t start = 0;
    while (start <= names.size()) {
      std::size_t comma = names.find(L',', start);
      if (comma == std::wstring::npos) comma = names.size();
      std::wstring name = names.substr(start, comma - start);
      if (!name.empty()) ::SetEnvironmentVariableW(name.c_str(), nullptr);
      start = comma + 1;
    }
  }

  HANDLE job = ::CreateJobObjectW(nullptr, nullptr);
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  // What the program starts in turn (a browser window) stays outside the job and may outlive it.
  limits.BasicLimitInformation.LimitFlags =
      JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_SILENT_BREAKAWAY_OK;
  ::SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);

  std::wstring line = L"\"" + std::wstring(argv[1]) + L"\"";
  for (int i = 2; i < argc; ++i) line += L" " + std::wstring(argv[i]);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!::CreateProcessW(argv[1], line.data(), nullptr, nullptr, FALSE,
                        CREATE_SUSPENDED | CREATE_UNICODE_ENVIRONMENT, nullptr, nullptr, &startup,
                        &info))
    return 3;
  ::AssignProcessToJobObject(job, info.hProcess);
  ::ResumeThread(info.hThread);
  ::WaitForSingleObject(info.hProcess, INFINITE);
  DWORD code = 1;
  ::GetExitCodeProcess(info.hProcess, &code);
  return static_cast<int>(code);
}
