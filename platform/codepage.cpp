// Windows code pages through ICU. Single-byte pages are turned into 256-entry tables once, at
// start-up, so that the hot paths (reading a template, writing a report) are a table lookup
// per byte; bytes a page leaves undefined decode to the C1 control of the same value, as
// Windows does, which keeps every byte of a template round-tripping. Multi-byte pages go
// through ICU converters on each call; UTF-8 (65001) through the program's own codec, so
// that it reads and writes as everywhere else.
#include "platform/codepage.h"

#include <unicode/normalizer2.h>
#include <unicode/ucnv.h>
#include <unicode/unistr.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/utf.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr char kDefaultChar = '?';

struct TSingleBytePage {
  int CodePage;
  std::array<char16_t, 256> ToUnicode;
  // Reverse map for the Basic Multilingual Plane: 0 means "not in the page" (except for U+0000,
  // which every page maps to byte 0).
  std::unique_ptr<uint8_t[]> FromUnicode;
};

const int kSingleBytePages[] = {874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258};

const char* IcuName(int CodePage) {
  switch (CodePage) {
    case 874:
      return "windows-874-2000";
    case 932:
      return "ibm-943_P15A-2003";
    case 936:
      return "windows-936-2000";
    case 949:
      return "windows-949-2000";
    case 950:
      return "windows-950-2000";
    default:
      break;
  }
  return nullptr;
}

std::string IcuNameFor(int CodePage) {
  if (const char* N = IcuName(CodePage)) return N;
  return "windows-" + std::to_string(CodePage);
}

struct TConverter {
  UConverter* Conv = nullptr;
  explicit TConverter(int CodePage) {
    UErrorCode Err = U_ZERO_ERROR;
    Conv = ucnv_open(IcuNameFor(CodePage).c_str(), &Err);
    if (U_FAILURE(Err)) Conv = nullptr;
  }
  ~TConverter() {
    if (Conv) ucnv_close(Conv);
  }
  TConverter(const TConverter&) = delete;
  TConverter& operator=(const TConverter&) = delete;
};

TSingleBytePage BuildTable(int CodePage) {
  TSingleBytePage Page{CodePage, {}, std::make_unique<uint8_t[]>(0x10000)};
  TConverter C(CodePage);
  if (!C.Conv) throw std::runtime_error("code page " + std::to_string(CodePage) + " unavailable");
  UErrorCode Err = U_ZERO_ERROR;
  ucnv_setToUCallBack(C.Conv, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &Err);
  for (int B = 0; B < 256; ++B) {
    const char In = static_cast<char>(B);
    UChar Out[4];
    Err = U_ZERO_ERROR;
    ucnv_reset(C.Conv);
    const int32_t N = ucnv_toUChars(C.Conv, Out, 4, &In, 1, &Err);
    Page.ToUnicode[B] = (U_SUCCESS(Err) && N == 1) ? Out[0] : static_cast<char16_t>(B);
  }
  // Fill the reverse map from the top down so that, should two bytes share a character,
  // the lower byte wins.
  for (int B = 255; B >= 1; --B) Page.FromUnicode[Page.ToUnicode[B]] = static_cast<uint8_t>(B);
  return Page;
}

const std::vector<TSingleBytePage>& SingleBytePages() {
  static const std::vector<TSingleBytePage> Pages = [] {
    std::vector<TSingleBytePage> P;
    for (int Cp : kSingleBytePages) P.push_back(BuildTable(Cp));
    return P;
  }();
  return Pages;
}

const TSingleBytePage* FindSingleByte(int CodePage) {
  for (const auto& P : SingleBytePages())
    if (P.CodePage == CodePage) return &P;
  return nullptr;
}

constexpr int kUtf8 = 65001;

bool IsMultiByte(int CodePage) {
  return CodePage == 932 || CodePage == 936 || CodePage == 949 || CodePage == 950 ||
         CodePage == kUtf8;
}

[[noreturn]] void Unsupported(int CodePage) {
  throw std::invalid_argument("unsupported code page " + std::to_string(CodePage));
}

std::u16string DecodeMultiByte(std::string_view Bytes, int CodePage) {
  if (CodePage == kUtf8) return FromUtf8(Bytes);
  TConverter C(CodePage);
  if (!C.Conv) Unsupported(CodePage);
  std::u16string Out(Bytes.size() + 1, u'\0');  // never more units than bytes (plus one)
  UErrorCode Err = U_ZERO_ERROR;
  const int32_t N =
      ucnv_toUChars(C.Conv, reinterpret_cast<UChar*>(Out.data()), static_cast<int32_t>(Out.size()),
                    Bytes.data(), static_cast<int32_t>(Bytes.size()), &Err);
  if (U_FAILURE(Err)) throw std::runtime_error("code page conversion failed");
  Out.resize(N);
  return Out;
}

std::string EncodeMultiByte(std::u16string_view Text, int CodePage) {
  if (CodePage == kUtf8) return ToUtf8(Text, std::string_view(&kDefaultChar, 1));
  TConverter C(CodePage);
  if (!C.Conv) Unsupported(CodePage);
  UErrorCode Err = U_ZERO_ERROR;
  ucnv_setSubstChars(C.Conv, &kDefaultChar, 1, &Err);
  Err = U_ZERO_ERROR;
  std::string Out(Text.size() * 4 + 4, '\0');
  const int32_t N = ucnv_fromUChars(C.Conv, Out.data(), static_cast<int32_t>(Out.size()),
                                    reinterpret_cast<const UChar*>(Text.data()),
                                    static_cast<int32_t>(Text.size()), &Err);
  if (U_FAILURE(Err)) throw std::runtime_error("code page conversion failed");
  Out.resize(N);
  return Out;
}

int AnsiFromEnvironment() {
  for (const char* Var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* V = std::getenv(Var);
    if (V && *V) return CodePageForLocale(V);
  }
  return 1252;
}

std::atomic<int>& AnsiSetting() {
  static std::atomic<int> Setting{AnsiFromEnvironment()};
  return Setting;
}

// Built while the program starts, so that no later call pays for it.
const bool kTablesReady = (SingleBytePages(), true);

}  // namespace

int AnsiCodePage() {
  return AnsiSetting().load(std::memory_order_relaxed);
}

void SetAnsiCodePage(int CodePage) {
  if (!IsSupportedCodePage(CodePage)) Unsupported(CodePage);
  AnsiSetting().store(CodePage, std::memory_order_relaxed);
}

int CodePageForLocale(std::string_view LocaleName) {
  // "ll_CC.charset@modifier": the language decides, the country and modifier refine it.
  const std::string_view Lang = LocaleName.substr(0, LocaleName.find_first_of("_.@-"));
  std::string_view Country;
  if (const auto U = LocaleName.find_first_of("_-");
      U != std::string_view::npos && U == Lang.size())
    Country = LocaleName.substr(U + 1, 2);
  const bool Latin = LocaleName.find("@latin") != std::string_view::npos;
  struct TLang {
    const char* Code;
    int Page;
  };
  static const TLang kLanguages[] = {
      {"cs", 1250}, {"pl", 1250}, {"hu", 1250}, {"sk", 1250}, {"sl", 1250}, {"hr", 1250},
      {"ro", 1250}, {"sq", 1250}, {"bs", 1250}, {"ru", 1251}, {"uk", 1251}, {"bg", 1251},
      {"be", 1251}, {"mk", 1251}, {"kk", 1251}, {"ky", 1251}, {"tt", 1251}, {"mn", 1251},
      {"el", 1253}, {"tr", 1254}, {"az", 1254}, {"he", 1255}, {"yi", 1255}, {"ar", 1256},
      {"fa", 1256}, {"ur", 1256}, {"et", 1257}, {"lv", 1257}, {"lt", 1257}, {"vi", 1258},
      {"th", 874},  {"ja", 932},  {"ko", 949},
  };
  if (Lang == "sr") return Latin ? 1250 : 1251;
  if (Lang == "uz") return Latin ? 1254 : 1251;
  if (Lang == "zh") return (Country == "TW" || Country == "HK" || Country == "MO") ? 950 : 936;
  for (const auto& L : kLanguages)
    if (Lang == L.Code) return L.Page;
  return 1252;
}

bool IsSupportedCodePage(int CodePage) {
  return FindSingleByte(CodePage) != nullptr || IsMultiByte(CodePage);
}

std::u16string DecodeCodePage(std::string_view Bytes, int CodePage) {
  if (const TSingleBytePage* P = FindSingleByte(CodePage)) {
    std::u16string Out(Bytes.size(), u'\0');
    for (size_t I = 0; I < Bytes.size(); ++I) Out[I] = P->ToUnicode[static_cast<uint8_t>(Bytes[I])];
    return Out;
  }
  if (IsMultiByte(CodePage)) return DecodeMultiByte(Bytes, CodePage);
  Unsupported(CodePage);
}

std::string EncodeCodePage(std::u16string_view Text, int CodePage) {
  if (const TSingleBytePage* P = FindSingleByte(CodePage)) {
    std::string Out(Text.size(), '\0');
    size_t O = 0;
    for (size_t I = 0; I < Text.size(); ++I) {
      const char16_t Ch = Text[I];
      if (Ch >= 0xD800 && Ch <= 0xDBFF && I + 1 < Text.size() && Text[I + 1] >= 0xDC00 &&
          Text[I + 1] <= 0xDFFF) {
        ++I;  // one character outside the BMP, one default character
        Out[O++] = kDefaultChar;
        continue;
      }
      const uint8_t B = P->FromUnicode[Ch];
      Out[O++] = (B != 0 || Ch == 0) ? static_cast<char>(B) : kDefaultChar;
    }
    Out.resize(O);
    return Out;
  }
  if (IsMultiByte(CodePage)) return EncodeMultiByte(Text, CodePage);
  Unsupported(CodePage);
}

std::optional<size_t> EncodeCodePageInPlace(std::u16string& Text, int CodePage) {
  const TSingleBytePage* P = FindSingleByte(CodePage);
  if (!P) return std::nullopt;
  // Byte O is written after character I >= O was read, and lies below that character's
  // storage (2 I), so no character is overwritten before it is read.
  char* Out = reinterpret_cast<char*>(Text.data());
  size_t O = 0;
  bool AsciiSame = true;
  for (char16_t C = 0; C < 128 && AsciiSame; ++C) AsciiSame = P->FromUnicode[C] == C;
  for (size_t I = 0; I < Text.size(); ++I) {
#if defined(__SSE2__)
    // Reports are mostly ASCII, which these pages keep as it is: eight characters at a time.
    // The eight are read before their bytes are stored, and the bytes land below them.
    if (AsciiSame) {
      while (I + 8 <= Text.size()) {
        const __m128i Chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Text.data() + I));
        if (_mm_movemask_epi8(_mm_cmpgt_epi16(_mm_add_epi16(Chars, _mm_set1_epi16(-0x8000)),
                                              _mm_set1_epi16(-0x8000 + 127))))
          break;
        _mm_storel_epi64(reinterpret_cast<__m128i*>(Out + O), _mm_packus_epi16(Chars, Chars));
        I += 8;
        O += 8;
      }
      if (I == Text.size()) break;
    }
#endif
    const char16_t Ch = Text[I];
    if (Ch >= 0xD800 && Ch <= 0xDBFF && I + 1 < Text.size() && Text[I + 1] >= 0xDC00 &&
        Text[I + 1] <= 0xDFFF) {
      ++I;
      Out[O++] = kDefaultChar;
      continue;
    }
    const uint8_t B = P->FromUnicode[Ch];
    Out[O++] = (B != 0 || Ch == 0) ? static_cast<char>(B) : kDefaultChar;
  }
  return O;
}

std::u16string ConvertToCodePageAsAnsi(std::u16string_view Text, int CodePage) {
  UErrorCode Err = U_ZERO_ERROR;
  const icu::Normalizer2* Nfc = icu::Normalizer2::getNFCInstance(Err);
  icu::UnicodeString Composed;
  const icu::UnicodeString Source(false, reinterpret_cast<const UChar*>(Text.data()),
                                  static_cast<int32_t>(Text.size()));
  if (U_SUCCESS(Err)) Composed = Nfc->normalize(Source, Err);
  if (U_FAILURE(Err)) Composed = Source;
  const std::u16string_view View(reinterpret_cast<const char16_t*>(Composed.getBuffer()),
                                 static_cast<size_t>(Composed.length()));
  return DecodeAnsi(EncodeCodePage(View, CodePage));
}

const char16_t* SingleByteTable(int CodePage) {
  const TSingleBytePage* P = FindSingleByte(CodePage);
  return P ? P->ToUnicode.data() : nullptr;
}
