#include "platform/font_text.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

#include "platform/utf.h"

struct TTextFont::TFace {
  FT_Face Face = nullptr;
  std::string File;
};

namespace {

// FreeType objects are not thread-safe, so one lock guards the library, the faces and the
// size each face is set to. The faces live as long as the process: a report asks for the
// same few fonts thousands of times.
struct TFontSystem {
  std::mutex Lock;
  FT_Library Library = nullptr;
  bool Ready = false;
  std::map<std::u16string, std::shared_ptr<TTextFont::TFace>> ByFamily;
  std::map<std::pair<std::string, int>, std::shared_ptr<TTextFont::TFace>> ByFile;
};

TFontSystem& Fonts() {
  // Never destroyed: faces may still be referenced while statics are torn down.
  static TFontSystem* System = [] {
    auto* S = new TFontSystem;
    S->Ready = FcInit() && FT_Init_FreeType(&S->Library) == 0;
    return S;
  }();
  return *System;
}

// The font file fontconfig picks for a family name, as a desktop application would.
std::optional<std::pair<std::string, int>> MatchFamily(const std::u16string& Family) {
  FcPattern* Pattern = FcPatternCreate();
  if (!Pattern) return std::nullopt;
  const std::string Name = ToUtf8(Family);
  if (!Name.empty())
    FcPatternAddString(Pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(Name.c_str()));
  FcConfigSubstitute(nullptr, Pattern, FcMatchPattern);
  FcDefaultSubstitute(Pattern);
  FcResult Result;
  FcPattern* Match = FcFontMatch(nullptr, Pattern, &Result);
  FcPatternDestroy(Pattern);
  if (!Match) return std::nullopt;
  std::optional<std::pair<std::string, int>> Found;
  FcChar8* File = nullptr;
  int Index = 0;
  if (FcPatternGetString(Match, FC_FILE, 0, &File) == FcResultMatch) {
    if (FcPatternGetInteger(Match, FC_INDEX, 0, &Index) != FcResultMatch) Index = 0;
    Found.emplace(reinterpret_cast<const char*>(File), Index);
  }
  FcPatternDestroy(Match);
  return Found;
}

std::shared_ptr<TTextFont::TFace> FaceFor(TFontSystem& S, const std::u16string& Family) {
  if (auto It = S.ByFamily.find(Family); It != S.ByFamily.end()) return It->second;
  std::shared_ptr<TTextFont::TFace> Face;
  if (const auto Where = MatchFamily(Family)) {
    if (auto It = S.ByFile.find(*Where); It != S.ByFile.end()) {
      Face = It->second;
    } else {
      FT_Face F = nullptr;
      if (FT_New_Face(S.Library, Where->first.c_str(), Where->second, &F) == 0) {
        FT_Select_Charmap(F, FT_ENCODING_UNICODE);
        Face = std::make_shared<TTextFont::TFace>();
        Face->Face = F;
        Face->File = Where->first;
      }
      S.ByFile.emplace(*Where, Face);
    }
  }
  S.ByFamily.emplace(Family, Face);
  return Face;
}

std::vector<char32_t> CodePoints(const std::u16string& Text) {
  std::vector<char32_t> Out;
  Out.reserve(Text.size());
  for (size_t I = 0; I < Text.size(); ++I) {
    char32_t C = Text[I];
    if (C >= 0xD800 && C < 0xDC00 && I + 1 < Text.size() && Text[I + 1] >= 0xDC00 &&
        Text[I + 1] < 0xE000)
      C = 0x10000 + ((C - 0xD800) << 10) + (Text[++I] - 0xDC00);
    Out.push_back(C);
  }
  return Out;
}

// 26.6 fixed point to whole pixels, rounding up so that nothing drawn falls outside.
int CeilPixels(FT_Pos V) {
  return int((V + 63) >> 6);
}

// Walks the glyphs of Text at the face's current size: Visit(slot, pen x in 26.6) for each,
// after kerning; returns the pen's final position. Load flags decide whether glyphs are
// rendered.
template <class F>
FT_Pos WalkGlyphs(FT_Face Face, const std::u16string& Text, FT_Int32 LoadFlags, F&& Visit) {
  FT_Pos Pen = 0;
  FT_UInt Previous = 0;
  const bool Kerning = FT_HAS_KERNING(Face);
  for (const char32_t C : CodePoints(Text)) {
    const FT_UInt Glyph = FT_Get_Char_Index(Face, C);
    if (Kerning && Previous && Glyph) {
      FT_Vector Delta;
      if (FT_Get_Kerning(Face, Previous, Glyph, FT_KERNING_DEFAULT, &Delta) == 0) Pen += Delta.x;
    }
    Previous = Glyph;
    if (FT_Load_Glyph(Face, Glyph, LoadFlags) != 0) continue;
    Visit(Face->glyph, Pen);
    Pen += Face->glyph->advance.x;
  }
  return Pen;
}

}  // namespace

std::optional<TTextFont> TTextFont::Find(const std::u16string& Family, int PixelSize) {
  TFontSystem& S = Fonts();
  std::lock_guard Guard(S.Lock);
  if (!S.Ready) return std::nullopt;
  auto Face = FaceFor(S, Family);
  if (!Face) return std::nullopt;
  return TTextFont(std::move(Face), std::clamp(PixelSize, 1, 2000));
}

const std::string& TTextFont::File() const {
  return FFace->File;
}

TTextExtent TTextFont::Measure(const std::u16string& Text) const {
  TFontSystem& S = Fonts();
  std::lock_guard Guard(S.Lock);
  FT_Face Face = FFace->Face;
  TTextExtent E;
  if (FT_Set_Pixel_Sizes(Face, 0, FPixelSize) != 0) return E;
  E.Ascent = CeilPixels(Face->size->metrics.ascender);
  E.Descent = CeilPixels(-Face->size->metrics.descender);
  E.Width = CeilPixels(WalkGlyphs(Face, Text, FT_LOAD_DEFAULT, [](FT_GlyphSlot, FT_Pos) {}));
  return E;
}

void TTextFont::Draw(TBitmap& Canvas, int Left, int Baseline, const std::u16string& Text,
                     TColor Color) const {
  TFontSystem& S = Fonts();
  std::lock_guard Guard(S.Lock);
  FT_Face Face = FFace->Face;
  if (FT_Set_Pixel_Sizes(Face, 0, FPixelSize) != 0) return;
  const uint8_t Ink[3] = {ColorR(Color), ColorG(Color), ColorB(Color)};
  WalkGlyphs(Face, Text, FT_LOAD_RENDER, [&](FT_GlyphSlot Slot, FT_Pos Pen) {
    const FT_Bitmap& B = Slot->bitmap;
    if (B.pixel_mode != FT_PIXEL_MODE_GRAY) return;
    const int64_t X0 = int64_t(Left) + (Pen >> 6) + Slot->bitmap_left;
    const int64_t Y0 = int64_t(Baseline) - Slot->bitmap_top;
    for (unsigned R = 0; R < B.rows; ++R) {
      const int64_t Y = Y0 + R;
      if (Y < 0 || Y >= Canvas.Height()) continue;
      const unsigned char* Src = B.buffer + int64_t(R) * B.pitch;
      uint8_t* Dst = Canvas.Row(int(Y));
      for (unsigned C = 0; C < B.width; ++C) {
        const int64_t X = X0 + C;
        const unsigned A = Src[C];
        if (A == 0 || X < 0 || X >= Canvas.Width()) continue;
        uint8_t* P = Dst + X * 3;
        for (int K = 0; K < 3; ++K) P[K] = uint8_t((P[K] * (255 - A) + Ink[K] * A + 127) / 255);
      }
    }
  });
}

std::optional<TTextFont> FitTextFont(const std::u16string& Family, const std::u16string& Text,
                                     int Width, int Height) {
  constexpr int kProbe = 100;
  auto Font = TTextFont::Find(Family, kProbe);
  if (!Font) return std::nullopt;
  const TTextExtent At100 = Font->Measure(Text);
  auto Fits = [&](const TTextExtent& E) { return E.Width <= Width && E.Height() <= Height; };
  // Text scales about linearly with the size; hinting moves it by a pixel or two either
  // way, so the estimate is walked up and then down to the largest size that fits.
  int64_t Estimate = 2000;
  if (At100.Width > 0)
    Estimate = std::min<int64_t>(Estimate, int64_t(Width) * kProbe / At100.Width);
  if (At100.Height() > 0)
    Estimate = std::min<int64_t>(Estimate, int64_t(Height) * kProbe / At100.Height());
  int Size = int(std::clamp<int64_t>(Estimate, 1, 2000));
  Font = TTextFont::Find(Family, Size);
  while (Size < 2000 && Fits(TTextFont::Find(Family, Size + 1)->Measure(Text)))
    Font = TTextFont::Find(Family, ++Size);
  while (Size > 1 && !Fits(Font->Measure(Text))) Font = TTextFont::Find(Family, --Size);
  return Font;
}
