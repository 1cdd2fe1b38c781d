// Picture tags and picture fields. Every picture (a file named through a variable or a user
// calculation, a bitmap the application draws, a dataset field, a barcode) goes through
// BuildPictureRTF: load, read the tag's parameters, rotate, then either embed the picture as an
// RTF picture group of hexadecimal digits or write it beside the report and link it with an
// INCLUDEPICTURE field. The picture work itself is platform/picture.h.
//
// Choices made here where the template language leaves them open:
// - a bitmap picture (BMP file or field, or a drawn bitmap without a saveas option) is embedded
//   as PNG with "pngblip": RTF readers take no BMP bytes;
// - a drawn bitmap without a saveas option is linked as a ".bmp" file, a picture of another
//   format (GIF, TIFF, ...) with the extension its file had;
// - a null picture field gives an empty text;
// - the name of a linked file never leaves the report's folder: directory parts, ".." and the
//   characters no file name may hold are removed from it, since it may come from data.
#include "report/picture_tags.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "data/dataset.h"
#include "platform/files.h"
#include "platform/picture.h"
#include "report/engine_internal.h"
#include "report/report_run.h"

using namespace engine;

namespace {

constexpr std::u16string_view kBadPictureFormat = u"Bad picture format.";
constexpr std::u16string_view kFileNotFound = u"File \"%s\" not found.";
constexpr std::u16string_view kErrorInInputParameters = u"Error in input parameters.";

// The parameters of one picture tag.
struct TPictureParams {
  int Width = 0;   // twips, 0: not given
  int Height = 0;  // twips
  int Rotation = 0;
  bool Enlarge = false;
  std::u16string NameExpression;
  bool Embed = false;
  int Quality = 100;  // resolution percentage of the embedded form
  bool AutoQuality = false;
  TPictureKind Kind = pkNone;  // the kind the picture is written in
};

// The platform keeps the last picture file's name; the configuration record keeps a copy.
void ConnectLastPictureFileName() {
  static const bool Connected = (SetLastPictureFileNameHook(&StoreLastPictureFileName), true);
  (void)Connected;
}

// Whole points as twips; 0 for anything else, also for sizes no int can hold.
int TwipsFromPoints(std::u16string_view Value) {
  int Points = 0;
  if (!TryStrToInt(Value, Points)) return 0;
  const int64_t Twips = int64_t(Points) * 20;
  return Twips > INT_MAX || Twips < INT_MIN ? 0 : int(Twips);
}

// Centimetres as twips (567 to the centimetre), rounded half to even.
int TwipsFromCentimetres(std::u16string_view Value, const TFormatSettings& FS) {
  double Cm = 0;
  if (!TryStrToFloat(Value, Cm, FS)) return 0;
  const double Twips = std::nearbyint(Cm * 567);
  return std::fabs(Twips) > INT_MAX ? 0 : int(Twips);
}

// Reads one parameter item into P; false when it is none the worker knows. Problem, when
// given, tells what is wrong with the value of a known item that cannot be read (the item
// then counts as not given).
bool ReadPictureItem(std::u16string_view Item, TPictureParams& P, const TFormatSettings& FS,
                     std::u16string* Problem) {
  const std::u16string Value =
      NormalizeDecimalSeparator(ItemValue(Item), FS.DecimalSeparator, FS.ThousandSeparator);
  int Number = 0;
  double Real = 0;
  auto Unreadable = [&](bool Bad, std::u16string_view What) {
    if (Bad && Problem) *Problem = What;
  };
  if (StartsWithNoCase(Item, u"w=") || StartsWithNoCase(Item, u"h=")) {
    (Item[0] == u'w' || Item[0] == u'W' ? P.Width : P.Height) = TwipsFromPoints(Value);
    Unreadable(!TryStrToInt(Value, Number), u"a whole number of points is wanted");
  } else if (StartsWithNoCase(Item, u"wcm=") || StartsWithNoCase(Item, u"hcm=")) {
    (Item[0] == u'w' || Item[0] == u'W' ? P.Width : P.Height) = TwipsFromCentimetres(Value, FS);
    Unreadable(!TryStrToFloat(Value, Real, FS), u"a number of centimetres is wanted");
  } else if (StartsWithNoCase(Item, u"rotate=")) {
    const bool Read = TryStrToInt(Value, Number);
    P.Rotation = Read ? Number : 0;
    Unreadable(!Read, u"a whole number of degrees is wanted");
  } else if (EqualsNoCase(Item, u"enlarge")) {
    P.Enlarge = true;
  } else if (StartsWithNoCase(Item, u"namefield=")) {
    P.NameExpression = Trim(ItemValue(Item));
  } else if (EqualsNoCase(Item, u"insertinrtf")) {
    P.Embed = true;
  } else if (StartsWithNoCase(Item, u"quality=")) {
    P.AutoQuality = StartsWithNoCase(Value, u"auto");
    const bool Read = !P.AutoQuality && TryStrToInt(Value, Number);
    P.Quality = Read ? Number : 100;
    Unreadable(!P.AutoQuality && !Read, u"a whole percentage or auto is wanted");
  } else if (EqualsNoCase(Item, u"saveasbmp")) {
    P.Kind = pkBMP;
  } else if (EqualsNoCase(Item, u"saveasjpg")) {
    P.Kind = pkJPEG;
  } else if (EqualsNoCase(Item, u"saveaspng")) {
    P.Kind = pkPNG;
  } else {
    return false;
  }
  return true;
}

TPictureParams ReadPictureParams(std::u16string_view Text, TPictureKind LoadedKind,
                                 const TFormatSettings& FS) {
  TPictureParams P;
  P.Kind = LoadedKind;
  ForEachOptionItem(Text, [&](std::u16string_view Item) { ReadPictureItem(Item, P, FS, nullptr); });
  return P;
}

std::u16string PictureGroup(int W, int H, int64_t GoalWidth, int64_t GoalHeight,
                            std::u16string_view Blip, const std::string& Bytes) {
  static constexpr char16_t kHex[] = u"0123456789ABCDEF";
  std::u16string Out;
  Out.reserve(200 + 2 * Bytes.size());
  Out += u"{\\pict\\picscalex100\\picscaley100\\piccropl0\\piccropr0\\piccropt0\\piccropb0\\picw";
  Out += IntToStr(W);
  Out += u"\\pich";
  Out += IntToStr(H);
  Out += u"\\picwgoal";
  Out += IntToStr(GoalWidth);
  Out += u"\\pichgoal";
  Out += IntToStr(GoalHeight);
  Out += u"\\";
  Out += Blip;
  Out += u' ';
  for (const char B : Bytes) {
    const uint8_t U = uint8_t(B);
    Out += kHex[U >> 4];
    Out += kHex[U & 15];
  }
  Out += u'}';
  return Out;
}

// The embedded form: an RTF picture group of the picture's bytes in hexadecimal, with the
// size to show it at in twips.
std::u16string EmbedPictureRTF(TPicture& Picture, const TPictureParams& P) {
  const int Quality = std::clamp(P.Quality, 10, 100);
  if (P.AutoQuality)
    // One pixel to a point at the requested size.
    ResizePicture(Picture, P.Width / 20, P.Height / 20, P.Enlarge);
  else if (Quality != 100)
    ResizePicture(Picture, Picture.Width() * Quality / 100, Picture.Height() * Quality / 100,
                  P.Enlarge);
  TPictureKind Kind = P.Kind;
  if (Kind == pkNone || Kind == pkBMP) Kind = pkPNG;
  // An RTF reader takes JPEG and PNG data; a metafile or a foreign format has no blip here.
  if (Kind != pkJPEG && Kind != pkPNG) throw Exception(std::u16string(kBadPictureFormat));
  std::string Bytes;
  Kind = SavePictureToStream(Picture, Bytes, Kind);
  std::u16string_view Blip;
  if (Kind == pkJPEG)
    Blip = u"jpegblip";
  else if (Kind == pkPNG)
    Blip = u"pngblip";
  else
    throw Exception(std::u16string(kBadPictureFormat));

  const int64_t W = Picture.Width(), H = Picture.Height();
  if (W <= 0 || H <= 0) throw Exception(std::u16string(kBadPictureFormat));
  int64_t GoalWidth = W * 20;
  if (P.Width > 0 && (GoalWidth > P.Width || (P.Enlarge && GoalWidth < P.Width)))
    GoalWidth = P.Width;
  int64_t GoalHeight = MulDivRound(GoalWidth, H, W);
  if (P.Height > 0 && (GoalHeight > P.Height || (P.Enlarge && GoalHeight < P.Height))) {
    GoalHeight = P.Height;
    GoalWidth = MulDivRound(P.Height, W, H);
  }
  return PictureGroup(int(W), int(H), GoalWidth, GoalHeight, Blip, Bytes);
}

bool IsForbiddenInFileName(char16_t C) {
  return C < 32 || C == 127 || std::u16string_view(u"<>:\"/\\|?*").find(C) != npos;
}

}  // namespace

std::u16string SafePictureFileName(std::u16string_view Name) {
  const size_t Slash = Name.find_last_of(u"/\\");
  if (Slash != npos) Name.remove_prefix(Slash + 1);
  std::u16string Kept;
  for (const char16_t C : Name)
    if (!IsForbiddenInFileName(C)) Kept += C;
  std::u16string Out;
  for (size_t I = 0; I < Kept.size(); ++I) {
    if (Kept[I] == u'.' && I + 1 < Kept.size() && Kept[I + 1] == u'.') {
      while (I + 1 < Kept.size() && Kept[I + 1] == u'.') ++I;
      continue;
    }
    Out += Kept[I];
  }
  return Out;
}

namespace {

// The name expression of namefield=: "???" asks OnUserCalc, anything else joins quoted texts
// and field values of the tag's dataset.
std::u16string EvaluatePictureName(TReportRun& R, int DSIndex, std::u16string_view Expression) {
  if (Expression == u"???") {
    if (!R.HasUserCalc()) return u"";
    std::u16string CalcStr(Expression);
    bool Replace = true;
    R.FireUserCalc(CalcStr, Replace);
    return Replace ? CalcStr : u"";
  }
  std::u16string Name;
  size_t From = 0;
  while (From <= Expression.size()) {
    size_t To = Expression.find(u'+', From);
    if (To == npos) To = Expression.size();
    const std::u16string_view Item = TrimBlanks(Expression.substr(From, To - From));
    From = To + 1;
    if (Item.empty()) break;
    if (Item.size() >= 2 && Item.front() == u'"' && Item.back() == u'"')
      Name += Item.substr(1, Item.size() - 2);
    else
      Name += R.GetFieldValue(DSIndex, Item, u"");
  }
  return Name;
}

// The linked form: the picture written beside the report, and an INCLUDEPICTURE field that
// names it without its folder.
std::u16string LinkPictureRTF(TReportRun& R, int DSIndex, TField* Field, const TPicture& Picture,
                              TPictureKind Kind, std::u16string_view NameExpression) {
  std::u16string Base;
  if (!NameExpression.empty())
    Base = SafePictureFileName(EvaluatePictureName(R, DSIndex, NameExpression));
  if (Base.empty()) {
    if (DSIndex < 0 || DSIndex > 25 || !Field || !R.DS[DSIndex])
      Base = u"ExtPic" + IntToStr(++R.PicCount);
    else
      Base = SafePictureFileName(std::u16string(1, char16_t(u'A' + DSIndex)) +
                                 IntToStr(R.DS[DSIndex]->RecNo()) + u"_" + Field->FieldName());
  }
  std::u16string Extension;
  if (Kind == pkNone)
    Extension = u".bmp";
  else if (Kind == pkOther)
    Extension = SafePictureFileName(Picture.Extension());
  else
    Extension = PictureKindExtension(Kind);
  const std::u16string Name = Base + Extension;
  const std::u16string& Output = R.Owner.OutputFile();
  const size_t Slash = Output.find_last_of(u'/');
  const std::u16string Directory = Slash == npos ? u"" : Output.substr(0, Slash + 1);
  // A failed write has shown its error; the field is written all the same.
  SavePictureToFile(Picture, Directory + Name, Kind);

  std::u16string Quoted;
  for (const char16_t C : Name) {
    if (C == u'{' || C == u'}') Quoted += u'\\';
    Quoted += C;
  }
  return u"{\\field{\\*\\fldinst { INCLUDEPICTURE \"" + Quoted +
         u"\" \\\\* MERGEFORMAT \\\\d }}{\\fldrslt {}}}";
}

}  // namespace

bool IsPictureItem(std::u16string_view Item, const TFormatSettings& FS, std::u16string& Problem) {
  TPictureParams P;
  Problem.clear();
  return ReadPictureItem(Item, P, FS, &Problem);
}

void SplitPictureTag(const TReportRun& Rep, std::u16string_view TagText, std::u16string& Source,
                     std::u16string& Params) {
  std::u16string Name, Argument, Rest;
  Rep.SplitFunction(TagText, Name, Argument, Rest);
  const size_t Colon = Argument.find(u':');
  Source = Argument.substr(0, Colon);
  // The parameters follow the source inside the parentheses or stand behind them.
  const std::u16string_view Carrier = !Rest.empty() ? std::u16string_view(Rest) : Argument;
  Params.clear();
  if (const size_t First = Carrier.find(u':'); First != npos) {
    const size_t Second = Carrier.find(u':', First + 1);
    Params = Carrier.substr(First + 1, Second == npos ? npos : Second - First - 1);
  }
}

std::u16string TReportRun::ProcessPictureTag(std::u16string_view TagText) {
  std::u16string Source, Params;
  SplitPictureTag(*this, TagText, Source, Params);

  std::u16string Value;
  bool Replaced = GetVariableValue(Source, Value);
  std::u16string Result;
  if (Owner.FOnGetPictureContent) {
    TBitmap Bmp;
    Owner.FOnGetPictureContent(&Owner, Value, &Bmp);
    if (Bmp.Width() > 0) {
      Result = BuildPictureRTF(-1, nullptr, Params, &Bmp, u"");
      Replaced = false;
    }
  }
  if (Replaced) Result = BuildPictureRTF(-1, nullptr, Params, nullptr, Value);
  return Result;
}

std::u16string TReportRun::BuildPictureRTF(int DSIndex, TField* Field, std::u16string_view Params,
                                           TBitmap* Bmp, std::u16string_view FileName) {
  ConnectLastPictureFileName();
  try {
    TPicture Picture;
    TPictureKind Kind = pkNone;
    if (Field) {
      if (Field->IsNull()) return u"";
      Kind = LoadPictureFromField(Field->AsBytes(), Picture);
      if (Kind == pkUnreadable) throw Exception(std::u16string(kBadPictureFormat));
    } else if (!FileName.empty()) {
      const std::u16string File(FileName);
      if (!FileExists(File)) throw Exception(FormatMessageS(kFileNotFound, File));
      Kind = LoadPictureFromFile(Picture, File, true);
      if (Kind == pkUnreadable) throw Exception(std::u16string(kBadPictureFormat));
    } else if (Bmp) {
      Picture.AssignBitmap(*Bmp);
    } else {
      throw Exception(std::u16string(kErrorInInputParameters));
    }
    const TPictureParams P = ReadPictureParams(Params, Kind, Owner.FormatSettings);
    if (P.Rotation != 0) RotatePicture(Picture, P.Rotation);
    if (P.Embed) return EmbedPictureRTF(Picture, P);
    // Twips to pixels at 96 to the inch.
    if (P.Width > 0 || P.Height > 0)
      ResizePicture(Picture, P.Width * 4 / 60, P.Height * 4 / 60, P.Enlarge);
    return LinkPictureRTF(*this, DSIndex, Field, Picture, P.Kind, P.NameExpression);
  } catch (const Exception& E) {
    return E.Message();
  }
}
