// Names from the system's UTF-16 made into the program's narrow paths: whole names that fit
// MAX_PATH bytes in code page 932, and nothing else taken for a usable path.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "framework/ansi_path.h"

namespace {

struct NameCase {
  const char* label;
  std::wstring wide;
  AnsiPathFit fit;
  std::string text;  // code page bytes (the narrow literals are code page 932), '?' for a missing character
  UINT codePage = 932;
};

// "C:\" and a run of 'a' to make up a length of bytes, then end.
std::wstring Wide(size_t as, const wchar_t* end) { return L"C:\\" + std::wstring(as, L'a') + end; }
std::string Narrow(size_t as, const char* end) { return "C:\\" + std::string(as, 'a') + end; }

TEST(AnsiPath, ConvertsWholeNamesAndTellsTheOnesThatDoNotFit) {
  // ソ is the two bytes 0x83 0x5C: a name of 260 bytes ending in it would leave its lead byte as
  // byte 259 of a 260-byte buffer.
  const NameCase cases[] = {
      {"ASCII, 259 bytes", Wide(256, L""), AnsiPathFit::fits, Narrow(256, "")},
      {"ASCII, 260 bytes", Wide(257, L""), AnsiPathFit::tooLong, Narrow(257, "")},
      {"code page 932, 259 bytes ending in a double-byte character", Wide(254, L"ソ"), AnsiPathFit::fits, Narrow(254, "ソ")},
      {"code page 932, 260 bytes, a lead byte at byte 259", Wide(255, L"ソ"), AnsiPathFit::tooLong, Narrow(255, "ソ")},
      {"Hangul", L"C:\\한글\\bg.bmp", AnsiPathFit::unrepresentable, "C:\\??\\bg.bmp"},
      {"no best fit for an accented letter", L"C:\\café.bmp", AnsiPathFit::unrepresentable, "C:\\caf?.bmp"},
      {"half- and full-width kana and kanji", L"C:\\ｿﾌﾄ\\表ソ.bmp", AnsiPathFit::fits, "C:\\ｿﾌﾄ\\表ソ.bmp"},
      {"UTF-8 has a code for Hangul", L"C:\\한글.bmp", AnsiPathFit::fits, "C:\\\xED\x95\x9C\xEA\xB8\x80.bmp", CP_UTF8},
      // UTF-8 takes no default character: a lone surrogate becomes U+FFFD, seen only on reading back.
      {"UTF-8, a lone surrogate", L"C:\\\xD800.bmp", AnsiPathFit::unrepresentable, "C:\\\xEF\xBF\xBD.bmp", CP_UTF8},
  };
  for (const NameCase& c : cases) {
    const AnsiPath path = AfxAnsiPath(c.wide.data(), c.wide.size(), c.codePage);
    EXPECT_EQ(path.fit, c.fit) << c.label;
    EXPECT_EQ(path.text, c.text) << c.label;
  }
  // An emoji (a surrogate pair) has no code in code page 932 either.
  const std::wstring emoji = L"C:\\\U0001F600.bmp";
  EXPECT_EQ(AfxAnsiPath(emoji.data(), emoji.size(), 932).fit, AnsiPathFit::unrepresentable);
}

// A buffer that ends where readable memory ends: a read past it faults.
class BufferAtPageEnd {
public:
  explicit BufferAtPageEnd(size_t units) {
    SYSTEM_INFO info;
    ::GetSystemInfo(&info);
    m_page = info.dwPageSize;
    m_base = static_cast<char*>(::VirtualAlloc(nullptr, 2 * m_page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    DWORD old = 0;
    ::VirtualProtect(m_base + m_page, m_page, PAGE_NOACCESS, &old);
    m_buffer = reinterpret_cast<wchar_t*>(m_base + m_page) - units;
  }
  ~BufferAtPageEnd() { ::VirtualFree(m_base, 0, MEM_RELEASE); }
  wchar_t* get() const { return m_buffer; }

private:
  size_t m_page = 0;
  char* m_base = nullptr;
  wchar_t* m_buffer = nullptr;
};

TEST(AnsiPath, AFullBufferWithoutAZeroIsACutNameAndNothingPastItIsRead) {
  constexpr size_t kUnits = MAX_PATH;
  BufferAtPageEnd buffer(kUnits);
  for (size_t i = 0; i < kUnits; ++i) buffer.get()[i] = L'a';
  const AnsiPath full = AfxAnsiPathFromBuffer(buffer.get(), kUnits, 932);
  EXPECT_EQ(full.fit, AnsiPathFit::tooLong);
  EXPECT_EQ(full.text, std::string(kUnits, 'a'));

  buffer.get()[kUnits - 1] = L'\0';  // 259 units and the terminator: a whole name that fits
  const AnsiPath ended = AfxAnsiPathFromBuffer(buffer.get(), kUnits, 932);
  EXPECT_EQ(ended.fit, AnsiPathFit::fits);
  EXPECT_EQ(ended.text, std::string(kUnits - 1, 'a'));

  // A short name without its zero was cut too, however few units it holds.
  BufferAtPageEnd shortBuffer(4);
  std::copy_n(L"a.bm", 4, shortBuffer.get());
  const AnsiPath cut = AfxAnsiPathFromBuffer(shortBuffer.get(), 4, 932);
  EXPECT_EQ(cut.fit, AnsiPathFit::tooLong);
  EXPECT_EQ(cut.text, "a.bm");
}

}  // namespace
