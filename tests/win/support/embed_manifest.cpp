// embed_manifest.exe PROGRAM MANIFEST: adds the <application> element of MANIFEST (a manifest
// file of the bench's, such as utf8.manifest) into the manifest embedded in PROGRAM, a copy of the
// product, in place. Windows, and Wine, read a manifest file laid beside a program only where the
// program has none of its own; this gives a copy the same settings through its own manifest, the
// rest of it (the execution level the product asks for) kept.
// Ends with 0 once the copy carries the merged manifest; otherwise with 1 and a line on the
// standard error: PROGRAM without an embedded manifest, MANIFEST unreadable or without
// <application>, or the resource update refused.
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace {

int Fail(const char* what) {
  std::fprintf(stderr, "embed_manifest: %s (error %lu)\n", what, ::GetLastError());
  return 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) return Fail("usage: embed_manifest.exe PROGRAM MANIFEST");

  std::string manifest;
  {
    const HMODULE program = ::LoadLibraryExW(argv[1], nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (program == nullptr) return Fail("cannot read the program");
    const HRSRC found = ::FindResourceW(program, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    const HGLOBAL loaded = found != nullptr ? ::LoadResource(program, found) : nullptr;
    if (loaded != nullptr)
      manifest.assign(static_cast<const char*>(::LockResource(loaded)), ::SizeofResource(program, found));
    ::FreeLibrary(program);
    if (loaded == nullptr) return Fail("the program has no embedded manifest");
  }

  std::ifstream file(argv[2], std::ios::binary);
  const std::string addition((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const std::size_t from = addition.find("<application");
  const std::size_t to = addition.find("</application>");
  if (from == std::string::npos || to == std::string::npos) return Fail("the manifest file has no <application>");
  const std::size_t end = manifest.rfind("</assembly>");
  if (end == std::string::npos) return Fail("the embedded manifest has no </assembly>");
  manifest.insert(end, addition.substr(from, to + 14 - from) + "\r\n");

  const HANDLE update = ::BeginUpdateResourceW(argv[1], FALSE);
  if (update == nullptr) return Fail("cannot open the program for a resource update");
  if (!::UpdateResourceW(update, MAKEINTRESOURCEW(24), MAKEINTRESOURCEW(1), MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL),
                         manifest.data(), DWORD(manifest.size()))) {
    ::EndUpdateResourceW(update, TRUE);
    return Fail("the resource update was refused");
  }
  if (!::EndUpdateResourceW(update, FALSE)) return Fail("the updated program could not be written");
  return 0;
}
