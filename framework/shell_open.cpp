#include "framework/shell_open.h"

#include <windows.h>
#include <shellapi.h>

namespace {

bool Open(const wchar_t* path) {
  return reinterpret_cast<INT_PTR>(::ShellExecuteW(nullptr, L"open", path, nullptr, nullptr, SW_SHOW)) > 32;
}

}  // namespace

bool AfxShellOpen(const std::wstring& path) {
  if (Open(path.c_str())) return true;
  // A shell may refuse a whole path that comes near MAX_PATH units (Wine's does from 256 on, as
  // for a file beside an executable whose path takes 259 bytes): the file's short name, where the
  // volume keeps one, opens it there.
  wchar_t shortPath[MAX_PATH] = L"";
  const DWORD length = ::GetShortPathNameW(path.c_str(), shortPath, MAX_PATH);
  return length > 0 && length < MAX_PATH && path != shortPath && Open(shortPath);
}
