// The lint walk. It reads the template as a run does and meets the tags in the order and
// with the decisions of the run's evaluate pass: a tag the evaluator declines lets its closing
// delimiter open the next candidate, and that candidate is judged as the run would judge it.
// Sections and blocks are paired on stacks as the run's searches pair them; conditions are
// read by the engine's own condition evaluator (on stand-in records when no data is given),
// so that what lint calls unreadable is what a run would stop on.
#include "report/lint_walk.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>

#include "data/dataset.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/utf.h"
#include "report/barcode_tags.h"
#include "report/engine_internal.h"
#include "report/picture_tags.h"
#include "report/report_run.h"
#include "report/tag_text.h"

using namespace engine;

namespace {

// Longest text between two delimiters that still counts as a tag: 250 units pass, 251 are passed
// over. The same bound limits how far FindDefinedNames looks for the end of a name and how far
// NextIsStructural looks for a closing delimiter.
constexpr size_t kMaxTagLength = 250;
// Compared with the length of the inclusion chain, which starts with the template itself.
// Thirty-two nested inclusions are therefore read, and the 33rd is left unopened without a report.
constexpr size_t kMaxIncludeDepth = 32;

// Each entry includes its "(", so that a plain name which merely begins with one of these words is
// not taken for a move tag.
constexpr std::u16string_view kMoves[] = {u"next(", u"prev(",        u"first(",
                                          u"last(", u"getbookmark(", u"gotobookmark("};
// Upper case, because AggregateNames compares them exactly with an upper-cased name.
constexpr std::u16string_view kAggregates[] = {u"SUM",        u"MAX",      u"MIN",      u"COUNT",
                                               u"AVG",        u"GRANDSUM", u"GRANDMAX", u"GRANDMIN",
                                               u"GRANDCOUNT", u"GRANDAVG"};
// CheckScan compares an option's name with these without regard to case. Its message spells out
// the same names, so an option added here has to be added there too.
constexpr std::u16string_view kScanOptions[] = {u"while",   u"skipif", u"sep",     u"newline",
                                                u"newpar",  u"newcol", u"newpage", u"noifempty",
                                                u"nofirst", u"calc",   u"minrows", u"maxrows"};

// Units from 128 up count as name characters whatever they are, so accented letters do not end a
// name. Digits count too; a caller that forbids a leading digit tests that itself, as IsPlainName
// does.
bool IsNameChar(char16_t C) {
  return C == u'_' || (C >= u'0' && C <= u'9') || (C >= u'a' && C <= u'z') ||
         (C >= u'A' && C <= u'Z') || C >= 128;
}

// Relies on the order of the enum: the roles up to and including trEndScan are the block, section
// and other tags that split the text first. A role inserted before trEndScan becomes structural by
// its place alone.
bool IsStructural(TTagRole R) {
  return R <= trEndScan;
}

// For these roles WalkSegment stays on the closing delimiter instead of going past it, since the
// run leaves that delimiter to open the next candidate.
bool IsDeclined(TTagRole R) {
  return R == trUnknownName || R == trUnknownFunction || R == trElse || R == trShort;
}

// "A.Name" references in an expression, a condition or an argument list.
std::vector<std::pair<char16_t, std::u16string>> FieldRefs(std::u16string_view T) {
  std::vector<std::pair<char16_t, std::u16string>> Refs;
  bool InQuotes = false;
  for (size_t I = 0; I + 2 < T.size(); ++I) {
    // Text constants are skipped, so "A.X" inside double quotes is no reference. An unpaired quote
    // hides everything after it.
    if (T[I] == u'"') InQuotes = !InQuotes;
    if (InQuotes || T[I] < u'A' || T[I] > u'Z' || T[I + 1] != u'.') continue;
    // The letter must start a name of its own. In "AB.Name" the B follows a name character and in
    // "x.B.Name" it follows a dot, so neither gives a reference.
    if (I > 0 && (IsNameChar(T[I - 1]) || T[I - 1] == u'.')) continue;
    size_t E = I + 2;
    while (E < T.size() && (IsNameChar(T[E]) || T[E] == u'#' || T[E] == u'@')) ++E;
    if (E > I + 2) Refs.emplace_back(T[I], std::u16string(T.substr(I + 2, E - I - 2)));
    I = E - 1;
  }
  return Refs;
}

// The total names read by aggregate functions ("Sum[Total]") in an expression or condition,
// as written.
std::vector<std::u16string> AggregateNames(std::u16string_view T) {
  std::vector<std::u16string> Names;
  for (size_t B = T.find(u'['); B != npos; B = T.find(u'[', B + 1)) {
    // The function name is read backwards from the bracket. For "Sum[Total]>5" B is 3, S walks
    // back to 0 and gives SUM; the closing bracket at 9 then leaves the five units "Total" between
    // them.
    size_t S = B;
    while (S > 0 && IsNameChar(T[S - 1])) --S;
    const std::u16string Function = UpperCase(T.substr(S, B - S));
    if (std::find(std::begin(kAggregates), std::end(kAggregates), Function) ==
        std::end(kAggregates))
      continue;
    const size_t E = T.find(u']', B);
    // At least two units must stand between the brackets, in step with RegisterTotals, which asks
    // for names of two characters or more. "[T]" has a distance of 2 and is skipped.
    if (E == npos || E - B < 3) continue;
    Names.push_back(Trim(T.substr(B + 1, E - B - 1)));
  }
  return Names;
}

// The expected type of a field from a format written on it.
std::string FormatType(std::u16string_view F) {
  if (F.empty() || EqualsNoCase(F, u"label")) return "any";
  if (EqualsNoCase(F, u"plain") || EqualsNoCase(F, u"rtf") || EqualsNoCase(F, u"rtfline"))
    return "text";
  // The type is guessed from the letters outside quotes. "0.00" has digits and gives number,
  // "dd.mm.yyyy" has date letters and gives date, and a format with both kinds stays "any" because
  // it proves nothing.
  bool Date = false, Digits = false, InQuotes = false;
  char16_t Quote = 0;
  for (char16_t C : F) {
    // Only the kind of quote that opened the constant closes it, so the other kind can stand
    // inside. Without this skip the letters of a quoted unit or word would count as date letters.
    if (InQuotes) {
      if (C == Quote) InQuotes = false;
      continue;
    }
    if (C == u'"' || C == u'\'') {
      InQuotes = true;
      Quote = C;
      continue;
    }
    const char16_t U = UpperUnit(C);
    if (U == u'0' || U == u'#') Digits = true;
    if (U == u'D' || U == u'M' || U == u'Y' || U == u'H' || U == u'N' || U == u'S') Date = true;
  }
  if (Digits && !Date) return "number";
  if (Date && !Digits) return "date";
  // Reached when neither digits nor date letters decided. A format made of two quoted words with a
  // semicolon between them ends here as boolean, while "0.00;-0.00" has already been returned as
  // number.
  if (F.find(u';') != npos && !Digits) return "boolean";
  return "any";
}

// Together with IsDateField this serves the format check in UseField. A field of a type in neither
// list, such as text, is not compared with its format.
bool IsNumericField(TFieldType T) {
  return T == ftSmallint || T == ftInteger || T == ftWord || T == ftFloat || T == ftCurrency ||
         T == ftBCD || T == ftAutoInc;
}

bool IsDateField(TFieldType T) {
  return T == ftDate || T == ftTime || T == ftDateTime || T == ftTimeStamp;
}

// An entry of the stack of open sections. Tag is the number under which FOpenTags keeps a copy of
// the start tag, so that a missing end can be reported at the start.
struct TOpenSection {
  char16_t Letter;  // 0: a section without a dataset
  size_t Tag;
};

// A total read somewhere, kept until Finish, because only the whole template shows whether and
// where the total is registered. Tag gives the position in the tag order that is compared with the
// registering tag.
struct TTotalRead {
  std::u16string Name;  // as written
  size_t Tag;
};

// One walk over one template. Run loads the text, gathers the defined names, then reads,
// classifies and checks the tags in file order, and Finish judges what needs the whole template.
// Report and Contract may each be null: the same checks then run, but their problems or their
// recorded uses are dropped. The run, the datasets and both outputs are borrowed and must outlive
// the walker.
class TWalker {
 public:
  // A position in DataSets is a letter: entry 0 is A, entry 25 is Z, and later entries are
  // ignored. An empty span means linting without data; a non-empty one with a null entry means
  // that this letter's data is missing.
  TWalker(TReportRun& Rep, std::span<TDataSet* const> DataSets, TLintReport* Report,
          TTemplateContract* Contract)
      : R(Rep), FReport(Report), FContract(Contract), FWithData(!DataSets.empty()) {
    for (size_t I = 0; I < DataSets.size() && I < 26; ++I) FData[I] = DataSets[I];
  }

  void Run() {
    R.DetectTemplateKind();
    FRtf = !R.FTxtTemplate;
    // A single-byte page is decoded from the file's bytes as the clean-up moves them; other
    // pages, and a file that cannot be read (the run's reading says why), as a run reads them.
    const char16_t* Table = SingleByteTable(AnsiCodePage());
    // Stays empty when there is no single-byte table or the file could not be read. Both cases
    // take the second branch, where the run's own reading either decodes the text or raises its
    // error.
    std::optional<std::string> Bytes;
    if (Table) Bytes = ReadWholeFile(R.Owner.ReportFile(), TInputKind::Template);
    if (Bytes) {
      FSource.emplace(R, std::move(*Bytes), Table, FRtf);
    } else {
      R.ReadTemplateText();
      // The text is moved out so that it is not held twice. A moved-from string has an unspecified
      // value, hence the clear after it.
      std::u16string Text = std::move(R.RepStr);
      R.RepStr.clear();
      FSource.emplace(R, std::move(Text), FRtf);
    }
    Bytes.reset();
    FTable = FSource->Table();
    // Set once the text has been read, so an exception from the loading above leaves nothing here
    // to undo. Conditions and record values are read through these pointers later.
    R.DS = FData;
    try {
      if (FTable)
        WalkText(FSource->Bytes());
      else
        WalkText(FSource->Text());
      Finish();
    } catch (...) {
      Cleanup();
      throw;
    }
    Cleanup();
  }

 private:
  void Cleanup() {
    R.DS = {};
    R.ClearCalcFields();
    FStubs.clear();
  }

  // ---- The walk ----

  // The text is the template's bytes (with FTable their decoding) or its decoded text.
  template <class C>
  void WalkText(std::basic_string_view<C> T) {
    // The run's repair reads each tag after the line breaks went; so does the diagnosis here.
    if (FRtf) FCodePage = tagtext::HexEscapeCodePage(T);
    // Must come before the first tag is read. Classify consults FNames and its results are cached
    // by text, so a name found later would leave earlier answers stale. It also makes a name known
    // above the tag that defines it.
    FindDefinedNames(T);
    // The view is cut at the segment's end but not at its start, so positions inside it remain
    // positions in the whole text, as Locate and Context expect. Segments come in order, which
    // also keeps Locate moving forward.
    for (const auto& [Begin, End] : FSource->Segments()) WalkSegment(T.substr(0, End), Begin);
  }

  // A piece of the text as UTF-16: the decoded text itself, or the bytes decoded into Buffer.
  std::u16string_view Wide(std::u16string_view Piece, std::u16string&) const { return Piece; }
  // One byte becomes exactly one unit, so lengths and offsets agree in both forms. The returned
  // view points into Buffer and is dead after the next call that uses the same buffer.
  std::u16string_view Wide(std::string_view Piece, std::u16string& Buffer) const {
    Buffer.resize(Piece.size());
    // Char may be signed; without the cast a byte from 128 up would index before the table.
    for (size_t I = 0; I < Piece.size(); ++I)
      Buffer[I] = FTable[static_cast<unsigned char>(Piece[I])];
    return Buffer;
  }

  // Two overloads, so that FindDefinedNames can be written once for bytes and for decoded text.
  static size_t FindOpenBracket(std::u16string_view T, size_t From) {
    return FindChar(T, From, u'(');
  }
  static size_t FindOpenBracket(std::string_view T, size_t From) { return T.find('(', From); }

  template <class C>
  void FindDefinedNames(std::basic_string_view<C> T) {
    std::u16string Buffer;
    // "(" is rare in a template, "d" is not: each "(" is looked at for the name before it.
    for (size_t Open = FindOpenBracket(T, 0); Open != npos; Open = FindOpenBracket(T, Open + 1)) {
      // Six is the length of "defvar". With "(" at position 10 the word is looked for at 4 to 9;
      // an earlier "(" cannot have the word before it, and the test keeps the subtraction from
      // wrapping below zero.
      if (Open < 6 || !EqualsNoCase(Wide(T.substr(Open - 6, 6), Buffer), u"defvar")) continue;
      const size_t P = Open - 6;
      // Skips the seven units of "defvar(". The name runs to the first comma or closing
      // parenthesis, so "defvar(Sum,1)" adds SUM.
      size_t Comma = P + 7;
      while (Comma < T.size() && T[Comma] != C(',') && T[Comma] != C(')')) ++Comma;
      // No end was found, or it lies too far away for the whole to fit into a tag.
      if (Comma == T.size() || Comma - P > kMaxTagLength) continue;
      FNames.insert(UpperCase(TrimBlanks(Wide(T.substr(P + 7, Comma - P - 7), Buffer))));
    }
    // Names given by the caller count as known in the same way as names the template defines.
    for (const std::u16string& Line : R.Owner.Variables()) FNames.insert(UpperCase(LineName(Line)));
  }

  // Tags are found as the run's collect pass finds them in an RTF template (groups such as
  // comments passed over while the end is looked for) and as its evaluate pass finds them in
  // a text template; a declined tag's closing delimiter opens the next candidate as in the
  // evaluate pass.
  template <class C>
  void WalkSegment(std::basic_string_view<C> T, size_t Begin) {
    constexpr C Backslash = C('\\');
    std::unordered_map<size_t, size_t> GroupEnds;
    std::optional<TLintTag> Pending;  // a declined tag whose closing delimiter opens the next
    size_t Pos = Begin;
    while (true) {
      const size_t P = FindCharPair(T, Pos, Backslash);
      if (P == npos) break;
      // After a declined tag Pos stays on its closing delimiter, so the search finds that
      // delimiter again. With the closing delimiter at 5, End is 7 and P is 5, and the text after
      // it up to the next delimiter is judged as a candidate.
      if (Pending && P + 2 == Pending->End) {
        const size_t Q = FindCharPair(T, P + 2, Backslash);
        if (Q == npos) break;
        const std::basic_string_view<C> Content = T.substr(P + 2, Q - P - 2);
        // The walk resumes behind the declined tag's delimiter, whatever the candidate turns out
        // to be. If the next delimiter stands at 10, it was the candidate's end here and becomes
        // the opening of the next real tag in the following turn.
        Pos = P + 2;
        // Pending is kept on this path. In the next turn P lies beyond its end, so the branch
        // below reports it as a tag declined alone.
        if (PassedOver(Content)) continue;
        // The declined tag's closing delimiter opened this candidate. It exists for the run
        // only when the next real tag is no block or section tag (those split the text first).
        const TLintTag Tag = ReadCandidate(P, Q, Wide(Content, FWide));
        const bool Real =
            !IsDeclined(Tag.Role) && !IsStructural(Tag.Role) && !NextIsStructural(T, Q);
        if (Real)
          Report(*Pending, "tag-declined",
                 u"The run does not take this tag, so its closing delimiter opens the tag \"" +
                     Tag.Text +
                     u"\" and text after it is read as tags; correct the tag or remove it.",
                 FSource->Context(P, Q + 2));
        else
          DeclinedAlone(*Pending);
        // Lint goes on from the next real tag, so that one fault is reported once.
        Pending.reset();
        continue;
      }
      if (Pending) {
        DeclinedAlone(*Pending);
        Pending.reset();
      }
      size_t Q;
      // In an RTF template a group inside the tag may hold a pair of backslashes of its own, so
      // the end is looked for with the groups passed over. In a text template the next pair is the
      // end.
      if (FRtf) {
        const tagtext::TTagEnd E = tagtext::FindTagEnd(T, P, kMaxTagLength, GroupEnds);
        // Only the opening delimiter is given up. The search goes on right after it, so a later
        // delimiter can still open a tag.
        if (E.TooLong) {
          Pos = P + 2;
          continue;
        }
        Q = E.Close;
      } else {
        Q = FindCharPair(T, P + 2, Backslash);
      }
      // An opening delimiter without a closing one ends the walk of this segment; tags do not
      // reach across segments.
      if (Q == npos) break;
      const std::basic_string_view<C> Raw = T.substr(P + 2, Q - P - 2);
      // In an RTF template the raw text still contains formatting codes, so its length says little
      // about the tag's length. Only the first unit is tested here; ReadTag applies the full test
      // to the repaired text and sets PassedOver.
      if (FRtf ? PassedOver(Raw.substr(0, 1)) : PassedOver(Raw)) {
        Pos = P + 2;
        continue;
      }
      // The tag is read into a buffer kept from tag to tag.
      TLintTag& Tag = FTag;
      ReadTag(P, Q, Wide(Raw, FWide), Tag);
      if (Tag.PassedOver) {
        // Like a declined tag, a text passed over leaves its closing delimiter to open the next
        // candidate, but without anything to report.
        Pos = Q;
        continue;
      }
      // Check runs before the count goes up, so inside the checks FTagCount is the number of the
      // tag at hand, counted from zero. The stacks, the total reads and FOpenTags all use that
      // number.
      Check(Tag);
      ++FTagCount;
      if (IsDeclined(Tag.Role)) {
        // Tag is FTag, whose content is moved away here. That is possible because Check is done
        // with it and the next ReadTag assigns it anew.
        Pending = std::move(Tag);
        Pos = Q;
      } else {
        Pos = Q + 2;
      }
    }
    // A declined tag at the end of a segment has no following turn that would report it.
    if (Pending) DeclinedAlone(*Pending);
  }

  // The evaluate pass leaves out texts between delimiters that are too long or start with
  // "#", "*" or "@".
  template <class C>
  static bool PassedOver(std::basic_string_view<C> Content) {
    return Content.size() > kMaxTagLength ||
           (!Content.empty() &&
            (Content[0] == C('#') || Content[0] == C('*') || Content[0] == C('@')));
  }

  // Q is the delimiter that opens the next real tag, and the text up to the delimiter after it is
  // classified. Without such a delimiter, or with too long a text, nothing structural follows. The
  // call overwrites FWide, so a view from an earlier Wide call must not be used after it.
  template <class C>
  bool NextIsStructural(std::basic_string_view<C> T, size_t Q) {
    const size_t Next = FindCharPair(T, Q + 2, C('\\'));
    if (Next == npos || Next - Q - 2 > kMaxTagLength) return false;
    return IsStructural(ReadCandidate(Q, Next, Wide(T.substr(Q + 2, Next - Q - 2), FWide)).Role);
  }

  // A text the evaluate pass reads as a tag: its codes out, escapes decoded.
  TLintTag ReadCandidate(size_t P, size_t Q, std::u16string_view Content) const {
    TLintTag Tag;
    ReadCandidate(P, Q, Content, Tag);
    return Tag;
  }
  void ReadCandidate(size_t P, size_t Q, std::u16string_view Content, TLintTag& Tag) const {
    // Works on a member buffer, so the result has to be copied out before the next candidate is
    // read.
    FClean.assign(Content);
    if (FRtf) R.ExtractRtfCodes(FClean);
    // Without a backslash there is no escape to decode.
    if (FClean.find(u'\\') != npos) {
      R.DecodeRtfHexEscapes(FClean, FDecoded);
      FClean.swap(FDecoded);
    }
    // The copy from the cache also clears damage, reason and flags left by the previous tag. The
    // positions, and in ReadTag the diagnosis, must therefore be set after it.
    Tag = Classified(TrimBlanks(FClean));
    Tag.Start = P;
    Tag.End = Q + 2;
  }

  // A tag of the template: in an RTF template read by the run's repair, with the diagnosis of
  // what a word processor did to it.
  void ReadTag(size_t P, size_t Q, std::u16string_view Raw, TLintTag& Tag) {
    std::u16string& Content = FContent;
    Content.assign(Raw);
    // The diagnosis and the repair share one reading of the tag.
    tagtext::TTagReading Reading;
    const bool Read = FRtf && tagtext::MayNeedReading(Raw);
    if (Read) Reading = tagtext::ReadTagText(Raw, FCodePage);
    // A tag is damaged when the reading names a kind of change or finds that it cannot be
    // repaired; the second can hold even with no kind named.
    const bool Damaged = Read && (Reading.Kinds != 0 || !Reading.Repairable);
    if (FRtf) RepairRtfTag(R, Raw, FCodePage, FCodes, Content, Read ? &Reading : nullptr);
    ReadCandidate(P, Q, Content, Tag);
    // Judged on the repaired text, because codes inside the raw text would distort its length and
    // could hide its first character.
    Tag.PassedOver = PassedOver(std::u16string_view(Content));
    if (Damaged) {
      Tag.Damage = Reading.Kinds;
      Tag.Unreadable = !Reading.Repairable;
      Tag.Reason = Reading.Reason;
      // A tag that cannot be repaired is shown as it stands in the file, so that it can be
      // recognised there.
      if (Tag.Unreadable) Tag.Text = Raw;
    }
    // Called once for each tag read, with rising positions, as Locate requires. Candidates opened
    // by a declined tag are not located; their problem is reported at the declined tag.
    FSource->Locate(P, Tag.Line, Tag.Column);
  }

  // Classify, once per distinct text: templates repeat their tags.
  const TLintTag& Classified(std::u16string_view Text) const {
    // The lookup key lives in a member to avoid an allocation for each tag.
    FKey.assign(Text);
    const auto Known = FClassified.find(FKey);
    if (Known != FClassified.end()) return Known->second;
    TLintTag Tag = Classify(FKey);
    std::u16string Key = Tag.Text;
    // A reference to an element of an unordered_map survives later insertions, so the caller may
    // go on using it while more texts are added.
    return FClassified.emplace(std::move(Key), std::move(Tag)).first->second;
  }

  // What the run makes of a tag text (see EvaluateTag and the passes before it).
  TLintTag Classify(std::u16string Text) const {
    TLintTag T;
    T.Text = std::move(Text);
    const std::u16string_view X = T.Text;
    auto Is = [&](TTagRole Role) {
      T.Role = Role;
      return T;
    };
    // Nothing and a single character are no tag. Returning here also means that the tests below
    // work on at least two units.
    if (X.size() <= 1) return Is(trShort);
    if (StartsWithNoCase(X, u"info(")) return Is(trInfo);
    if (StartsWithNoCase(X, u"insertfile(") || StartsWithNoCase(X, u"insertrtffile("))
      return Is(trInclude);
    // Exact words and prefixes are mixed, so the order counts. "if" is a prefix test: whatever
    // starts with it and was not taken above becomes trIf, whereas "elseif" and "endif" must match
    // as a whole.
    if (EqualsNoCase(X, u"elseif")) return Is(trElseIf);
    if (EqualsNoCase(X, u"endif")) return Is(trEndIf);
    if (StartsWithNoCase(X, u"if")) return Is(trIf);
    if (EqualsNoCase(X, u"elseiif")) return Is(trElseIif);
    if (EqualsNoCase(X, u"endiif")) return Is(trEndIif);
    if (StartsWithNoCase(X, u"iif")) return Is(trIif);
    // "scanentry" and "scanfooter" also begin with "scan", so they have to be tested before it or
    // they would be read as section starts.
    if (StartsWithNoCase(X, u"scanentry")) return Is(trScanEntry);
    if (StartsWithNoCase(X, u"scanfooter")) return Is(trScanFooter);
    if (StartsWithNoCase(X, u"scan")) return Is(trScan);
    if (StartsWithNoCase(X, u"endscan")) return Is(trEndScan);
    for (std::u16string_view M : kMoves)
      if (StartsWithNoCase(X, M)) return Is(trMove);
    if (StartsWithNoCase(X, u"picture")) return Is(trPicture);
    if (StartsWithNoCase(X, u"barcode")) return Is(trBarcode);
    if (EqualsNoCase(X, u"resetcalc")) return Is(trResetCalc);
    if (StartsWithNoCase(X, u"defvar")) return Is(trDefVar);
    if (EqualsNoCase(X, u"listallfields")) return Is(trListAllFields);
    // The roles above are told from the whole text and leave Name and Format empty, so their
    // checks read Tag.Text. From here on the format is split off first, and the name that remains
    // decides.
    T.Name = T.Text;
    int Left = 0, Right = 0;
    try {
      T.Format = R.SplitFormatPart(T.Name, Left, Right);
    } catch (const std::exception&) {
      // The split throws when parentheses or quotes do not pair up; no role can be told from such
      // a text.
      return Is(trBracket);
    }
    const std::u16string_view N = T.Name;
    if (N.empty()) return Is(trFormatOnly);
    if (StartsWithNoCase(N, u"seplist")) return Is(trSepList);
    if (StartsWithNoCase(N, u"firstvalue")) return Is(trFirstValue);
    if (StartsWithNoCase(N, u"case(")) return Is(trCase);
    if (StartsWithNoCase(N, u"numtotext")) return Is(trNumToText);
    if (StartsWithNoCase(N, u"str_")) return Is(trString);
    if (N[0] == u'=') return Is(trCalc);
    if (TReportRun::IsFieldTagText(N)) return Is(trField);
    // Known names come before the fallbacks, so a variable that happens to be called "else" is
    // read as a variable. What is left is an unknown function if it contains "(", otherwise an
    // unknown name.
    if (FNames.count(UpperCase(N))) return Is(trVariable);
    if (EqualsNoCase(N, u"else")) return Is(trElse);
    if (N.find(u'(') != npos) return Is(trUnknownFunction);
    return Is(trUnknownName);
  }

  // ---- Checks of one tag ----

  void Check(const TLintTag& Tag) {
    if (Tag.Unreadable) {
      // What the run then reads is no tag the author wrote: nothing more to say about it.
      Report(Tag, "tag-unrepairable",
             u"The run cannot repair this tag (" + Tag.Reason + u"; " + DamageList(Tag.Damage) +
                 u") and reads it as written; retype it in one go, without formatting changes "
                 u"inside it.");
      return;
    }
    // Unlike the case above, the checks go on: the repaired text is what the run works with, so it
    // can have problems of its own.
    if (Tag.Damage)
      Report(Tag, "tag-damaged",
             u"The word processor changed this tag (" + DamageList(Tag.Damage) +
                 u"); the run repairs it, but retyping it in one go keeps it readable.");
    switch (Tag.Role) {
      case trInclude:
        CheckInclude(Tag);
        break;
      case trIf:
      case trIif:
        CheckCondition(Tag, Argument(Tag.Text));
        (Tag.Role == trIf ? FIfs : FIifs).push_back(FTagCount);
        // A copy is stored because the tag passed in is a buffer that the next tag overwrites,
        // while this one may have to be reported at the end of the template.
        FOpenTags[FTagCount] = Tag;
        break;
      case trElseIf:
      case trEndIf:
      case trElseIif:
      case trEndIif: {
        // "if" and "iif" blocks are counted on separate stacks, so an "endif" does not close an
        // "iif", and the two kinds are not checked for crossing each other.
        const bool If = Tag.Role == trElseIf || Tag.Role == trEndIf;
        std::vector<size_t>& Stack = If ? FIfs : FIifs;
        const bool End = Tag.Role == trEndIf || Tag.Role == trEndIif;
        // The middle tags need an open block but leave it open; only the end tags pop. For if,
        // elseif, elseif, endif the stack holds 1, 1, 1 and then 0 entries.
        if (Stack.empty())
          Report(Tag, "block-unopened",
                 u"\"" + Tag.Text + u"\" has no \"" + (If ? u"if" : u"iif") +
                     u"(...)\" before it; add the block's start tag or remove this one.");
        else if (End)
          Stack.pop_back();
        break;
      }
      case trScan:
        CheckScan(Tag);
        break;
      case trScanEntry:
      case trScanFooter:
      case trEndScan:
        CheckSectionEnd(Tag);
        break;
      case trMove:
        // A negative index names no dataset to record. One of these values, -2, says that
        // DataSetArgument has already reported the argument.
        if (const int Index = DataSetArgument(Tag); Index >= 0) {
          FMoved.insert(char16_t(u'A' + Index));
          UseDataSet(Tag, char16_t(u'A' + Index));
        }
        break;
      case trSepList:
      case trFirstValue:
        UseFields(Tag, Tag.Text, u"");
        break;
      case trPicture:
        CheckPicture(Tag);
        break;
      case trBarcode:
        CheckBarcode(Tag);
        break;
      case trCase:
        CheckCase(Tag);
        break;
      case trNumToText:
        CheckNumToText(Tag);
        break;
      case trString:
        CheckStringFunction(Tag);
        break;
      case trCalc:
        ReadTotals(Tag, Tag.Name);
        UseFields(Tag, Tag.Name, u"");
        break;
      case trField:
        // The letter is the first unit and the field begins after the dot: "A.Price" gives A and
        // "Price". The format goes along because UseField compares it with the field's type.
        UseField(Tag, Tag.Name[0], Tag.Name.substr(2), Tag.Format);
        break;
      case trVariable:
      case trUnknownName:
        // A name the run is not given is a variable the template expects.
        UseVariable(Tag.Name, Tag.Line);
        break;
      case trListAllFields:
        FListsAll = true;
        break;
      case trElse:
        Report(Tag, "else-text",
               u"\"else\" is no keyword; write \"elseif\" (in an if block) or \"elseiif\" (in "
               u"an iif block).");
        break;
      case trBracket:
        Report(Tag, "bracket",
               u"The tag's parentheses or quotes do not pair up, so the run stops here; close "
               u"every \"(\" and every \"\\\"\".");
        break;
      default:
        break;
    }
  }

  const std::u16string& DamageList(unsigned Kinds) {
    // An empty entry means that the text for this set of kinds has not been built yet. Elements of
    // a map stay where they are, so the returned reference remains valid as the map grows.
    std::u16string& List = FDamageLists[Kinds];
    if (List.empty())
      for (const std::string& Name : tagtext::DamageNames(Kinds))
        List += (List.empty() ? u"" : u", ") + FromUtf8(Name);
    return List;
  }

  // A tag the run declines, when its closing delimiter opens nothing harmful.
  void DeclinedAlone(const TLintTag& Tag) {
    // Check has already reported such a tag, and its role describes a text that nobody wrote.
    if (Tag.Unreadable) return;
    // The other declined roles need nothing more here: "else" is reported by Check, and a text of
    // at most one character is accepted silently when it does no harm.
    if (Tag.Role == trUnknownName)
      Report(Tag, "unknown-name",
             u"\"" + Tag.Name +
                 u"\" is no variable, function or field, so the tag stays in "
                 u"the report as written; pass it with --var or correct the name.");
    else if (Tag.Role == trUnknownFunction)
      Report(Tag, "unknown-function",
             u"No function is called \"" + FunctionName(Tag.Name) +
                 u"\"; correct the name (see the template reference).");
  }

  std::u16string FunctionName(std::u16string_view Text) const {
    // Without a parenthesis find gives npos, and the whole text, trimmed, is the name.
    return Trim(Text.substr(0, Text.find(u'(')));
  }

  // Text that cannot be split is not reported here. The result is then whatever SplitFunction had
  // stored before it threw, or empty if it had stored nothing.
  std::u16string Argument(std::u16string_view Text) const {
    std::u16string Name, Argument, Rest;
    try {
      R.SplitFunction(Text, Name, Argument, Rest);
    } catch (const std::exception&) {
    }
    return Argument;
  }

  int DataSetArgument(const TLintTag& Tag) {
    try {
      return R.ReadDataSetArgument(Tag.Text);
    } catch (const std::exception&) {
      Report(
          Tag, "bad-dataset",
          u"The dataset must be one letter A to Z, as in \"" + FunctionName(Tag.Text) + u"(A)\".");
      // Any negative result makes the caller skip the dataset; the problem is already in the
      // report.
      return -2;
    }
  }

  // The first item of the tag is the scan with its dataset, the others are options. The dataset is
  // needed first because calc items without a letter borrow it. The section is opened at the end,
  // after its own options have been checked.
  void CheckScan(const TLintTag& Tag) {
    bool First = true;
    char16_t Letter = 0;
    bool Bad = false;
    ForEachOptionItem(Tag.Text, [&](std::u16string_view Item) {
      if (First) {
        First = false;
        try {
          const int Index = R.ReadDataSetArgument(Item);
          // A negative index stands for a section without a dataset, which the stack holds as
          // letter 0.
          Letter = Index >= 0 ? char16_t(u'A' + Index) : 0;
        } catch (const std::exception&) {
          Bad = true;
          Report(Tag, "section-option",
                 u"The section's dataset must be one letter A to Z, as in \"scan(A)\".");
        }
        return;
      }
      std::u16string Name, Arg, Rest;
      try {
        R.SplitFunction(Item, Name, Arg, Rest);
      } catch (const std::exception&) {
        Report(Tag, "section-option",
               u"The option \"" + std::u16string(Item) +
                   u"\" has unpaired parentheses or quotes; close them (\";\" cannot stand "
                   u"inside an option).");
        return;
      }
      const std::u16string N = Trim(Name);
      // Refused are text after the option's closing parenthesis, an option without a name, and a
      // name missing from kScanOptions.
      if (!TrimBlanks(Rest).empty() || N.empty() ||
          std::none_of(std::begin(kScanOptions), std::end(kScanOptions),
                       [&](std::u16string_view O) { return EqualsNoCase(O, N); })) {
        Report(Tag, "section-option",
               u"\"" + std::u16string(Item) +
                   u"\" is no section option; use while, skipif, sep, newline, newpar, newcol, "
                   u"newpage, noifempty, nofirst, calc, minrows or maxrows.");
        return;
      }
      if (EqualsNoCase(N, u"while") || EqualsNoCase(N, u"skipif")) {
        CheckCondition(Tag, Trim(Arg));
      } else if (EqualsNoCase(N, u"minrows") || EqualsNoCase(N, u"maxrows")) {
        int V = 0;
        // Zero is accepted; a negative number or text that is no whole number is not.
        if (!TryStrToInt(Arg, V) || V < 0)
          Report(
              Tag, "section-option",
              u"\"" + std::u16string(Item) + u"\" needs a whole number, as in \"" + N + u"(10)\".");
      } else if (EqualsNoCase(N, u"calc")) {
        RegisterTotals(Tag, Letter, Arg);
      }
    });
    // The section's end tag is matched by letter, so without a readable dataset there is nothing
    // to put on the stack. The options have been checked by then.
    if (Bad) return;
    if (Letter) {
      // Recorded for Finish, which warns about conditions on datasets that are neither scanned nor
      // moved.
      FScanned.insert(Letter);
      UseDataSet(Tag, Letter);
    }
    // Has to run before the new section is pushed, or it would find itself. Two nested sections
    // without a dataset match as well, since both have letter 0.
    for (const TOpenSection& S : FSections)
      if (S.Letter == Letter) {
        Report(Tag, "section-same-dataset",
               u"This section lies inside another section over the same dataset, which ends "
               u"at this section's end tag; close the outer section first or use another "
               u"dataset.");
        break;
      }
    FSections.push_back({Letter, FTagCount});
    FOpenTags[FTagCount] = Tag;
  }

  void CheckSectionEnd(const TLintTag& Tag) {
    const std::u16string Arg = UpperCase(Trim(Argument(Tag.Text)));
    // An empty argument gives 0 and so matches a section without a dataset. A longer argument
    // gives 0 too, which is why its length is tested separately below.
    const char16_t Letter = Arg.size() == 1 ? Arg[0] : 0;
    // Searched from the top of the stack, so the innermost section over this dataset is the one
    // that is meant.
    auto Open = std::find_if(FSections.rbegin(), FSections.rend(),
                             [&](const TOpenSection& S) { return S.Letter == Letter; });
    if (Open == FSections.rend() || (Arg.size() > 1)) {
      Report(Tag, "section-unopened",
             u"\"" + Tag.Text + u"\" has no \"scan(" + Arg +
                 u")\" before it; add the section's start tag or correct the letter.");
      return;
    }
    // Entry and footer tags only need their section to be open; they close nothing.
    if (Tag.Role != trEndScan) return;
    // Sections opened inside this one and not closed cannot be closed any more.
    const size_t Keep = size_t(FSections.rend() - Open) - 1;
    // With A, B and C open, "endscan(A)" gives Keep 0, the index of A. B and C are reported as
    // unclosed, and the resize then drops all three, A because it is properly closed.
    for (size_t I = Keep + 1; I < FSections.size(); ++I) Unclosed(FSections[I]);
    FSections.resize(Keep);
  }

  void Unclosed(const TOpenSection& S) {
    const std::u16string L = S.Letter ? std::u16string(1, S.Letter) : std::u16string();
    Report(FOpenTags[S.Tag], "section-unclosed",
           u"This section has no \"endscan(" + L +
               u")\" after it; add the end tag where the "
               u"repeated text ends.");
  }

  // Splits a calc list such as "Total=A.Price,Qty" in a section over A. The first item registers
  // TOTAL for the expression "A.Price"; the second has no name and no letter, so it becomes
  // "A.Qty" and is registered as A.QTY.
  void RegisterTotals(const TLintTag& Tag, char16_t Letter, std::u16string_view List) {
    for (size_t From = 0; From <= List.size();) {
      size_t To = List.find(u',', From);
      if (To == npos) To = List.size();
      const std::u16string Item = Trim(List.substr(From, To - From));
      // For the last item To is the length of the list, so From becomes one more and ends the
      // loop.
      From = To + 1;
      // An empty item ends the list; items after it are not registered.
      if (Item.empty()) break;
      const size_t Eq = Item.find(u'=');
      std::u16string Expression = Eq != npos ? Item.substr(Eq + 1) : Item;
      if (Eq == npos && Item.find(u'.') == npos && Letter)
        Expression = std::u16string{Letter, u'.'} + Item;
      const std::u16string Name =
          UpperCase(Eq != npos ? Trim(std::u16string_view(Item).substr(0, Eq)) : Expression);
      if (Name.size() < 2)
        Report(Tag, "total-name",
               u"The running total \"" + Name +
                   u"\" needs a name of at least two characters, as in \"calc(Total=...)\".");
      // The first registering tag is kept, because Finish treats a total as available from that
      // tag on.
      if (!FRegistered.count(Name)) FRegistered[Name] = FTagCount;
      if (FContract) Total(Name).Registered.push_back(Tag.Line);
      UseFields(Tag, Expression, u"");
    }
  }

  void ReadTotals(const TLintTag& Tag, std::u16string_view Text) {
    for (std::u16string& Name : AggregateNames(Text)) {
      // Comes before the next line, which moves the name away. The contract keys its totals in
      // upper case, while the read keeps the spelling for the message.
      if (FContract) Total(UpperCase(Name)).Read.push_back(Tag.Line);
      FReads.push_back({std::move(Name), FTagCount});
      FOpenTags[FTagCount] = Tag;
    }
  }

  // Records what the condition reads, then lets the engine evaluate it and reports the exception
  // if there is one. The result is of no interest, only whether the condition can be read.
  void CheckCondition(const TLintTag& Tag, const std::u16string& Condition) {
    ReadTotals(Tag, Condition);
    const auto Refs = FieldRefs(Condition);
    bool Unknown = false;
    for (const auto& [Letter, Field] : Refs) {
      // UseField stands on the left of the "or" so that it runs for every reference. The other way
      // round, the first missing field would keep later ones from being recorded and reported.
      Unknown = !UseField(Tag, Letter, Field, u"") || Unknown;
      FConditionFields.push_back({Letter, FTagCount});
      FOpenTags[FTagCount] = Tag;
    }
    // The missing field has been reported; evaluating the condition would only fail for the same
    // reason and report it twice.
    if (Unknown) return;
    // Each total the condition names is registered with the value 0, so the evaluator finds it
    // although no section has run. Cleanup removes these registrations.
    for (const std::u16string& Name : AggregateNames(Condition))
      R.RegisterCalcFields(-1, Name + u"=0");
    if (!FWithData) StandIns(Refs);
    try {
      R.EvaluateCondition(Condition);
    } catch (const std::exception& E) {
      Report(Tag, "condition",
             u"The condition \"" + Condition + u"\" cannot be read (" + ExceptionDetail(E) +
                 u"); quote text constants (\"\"), write operators between two operands and "
                 u"pair every parenthesis.");
    }
    if (!FWithData) R.DS = {};
  }

  // One record for each dataset a condition names, every named field holding 1, so that a
  // condition reads without data as it reads with it.
  void StandIns(const std::vector<std::pair<char16_t, std::u16string>>& Refs) {
    FStubs.clear();
    std::map<char16_t, std::vector<TFieldDef>> Fields;
    for (const auto& Ref : Refs) {
      const char16_t Letter = Ref.first;
      const std::u16string& Field = Ref.second;
      // These special names ask for the dataset's record but for no field. The empty entry still
      // gives the letter a dataset, with one record and no columns.
      if (Field == u"0" || Field == u"@" || Field[0] == u'#') {
        Fields[Letter];
        continue;
      }
      auto& List = Fields[Letter];
      // Named, not a structured binding: clang before 16 (the tidy run's) cannot capture one.
      if (std::none_of(List.begin(), List.end(),
                       [&](const TFieldDef& D) { return EqualsNoCase(D.Name, Field); }))
        List.push_back({Field, ftInteger});
    }
    R.DS = {};
    for (auto& [Letter, Defs] : Fields) {
      auto D = std::make_unique<TMemoryDataSet>(Defs);
      D->AppendRecord(std::vector<TVariant>(Defs.size(), TVariant(1)));
      D->Open();
      // The raw pointer remains valid when the owner is moved into FStubs on the next line, since
      // the move does not relocate the dataset.
      R.DS[Letter - u'A'] = D.get();
      FStubs.push_back(std::move(D));
    }
  }

  // Drops the first line of the message and the trailing periods, because callers put the result
  // in parentheses within a sentence. "Error in tag\r\nBad operand." becomes "Bad operand".
  static std::u16string ExceptionDetail(const std::exception& E) {
    std::u16string M = ExceptionMessage(E);
    const size_t Cr = M.find(u"\r\n");
    if (Cr != npos) M.erase(0, Cr + 2);
    while (!M.empty() && M.back() == u'.') M.pop_back();
    return M;
  }

  // ---- Pictures and barcodes ----

  void CheckPicture(const TLintTag& Tag) {
    std::u16string Source, Params;
    try {
      SplitPictureTag(R, Tag.Text, Source, Params);
    } catch (const std::exception&) {
      return;  // the bracket check of the evaluator's own reading reports it
    }
    CheckPictureParams(Tag, Params, false);
    // The whole tag is searched, so fields used in the parameters are recorded as well as the one
    // in the source.
    UseFields(Tag, Tag.Text, u"");
    if (IsPlainName(Source)) UseVariable(Source, Tag.Line);
    // A value given for the variable is taken as the name of a picture file. An empty value is
    // neither listed nor reported, and in both cases the check ends here.
    if (const std::optional<std::u16string> File = VariableValue(Source)) {
      if (FContract && !File->empty()) FContract->Files.push_back({*File, "picture", Tag.Line});
      if (!File->empty() && !FileExists(*File))
        Report(Tag, "picture-option",
               u"The picture file \"" + *File + u"\" (variable " + Source +
                   u") does not exist; correct the path or the variable.");
      return;
    }
    // FNames also holds names that defvar sets. Their value is unknown before the run, so they
    // pass here without a check of the file.
    if (IsPlainName(Source) && !FNames.count(UpperCase(Source)))
      Report(Tag, "unknown-name",
             u"\"" + Source +
                 u"\" is no variable, so the picture stays empty; pass it with --var or "
                 u"correct the name.");
  }

  // A name the evaluator reads as a variable: a letter or "_", then letters, digits or "_".
  static bool IsPlainName(std::u16string_view S) {
    if (S.empty() || (S[0] >= u'0' && S[0] <= u'9')) return false;
    return std::all_of(S.begin(), S.end(), IsNameChar);
  }

  // The value a --var gives Name; nullopt for a name only defvar sets, whose value is the run's.
  std::optional<std::u16string> VariableValue(std::u16string_view Name) const {
    for (const std::u16string& Line : R.Owner.Variables())
      if (EqualsNoCase(LineName(Line), Name)) return std::u16string(LineValue(Line));
    return std::nullopt;
  }

  // Each item of a picture's or barcode's parameter text that the run ignores: unknown, or a
  // value it cannot read.
  void CheckPictureParams(const TLintTag& Tag, std::u16string_view Params, bool Barcode) {
    ForEachOptionItem(Params, [&](std::u16string_view Item) {
      // A barcode's own items are let through first; what is left has to be a picture parameter.
      if (Barcode && IsBarcodeItem(Item)) return;
      std::u16string Problem;
      if (!IsPictureItem(Item, R.Owner.FormatSettings, Problem))
        Report(Tag, "picture-option",
               u"\"" + std::u16string(Item) +
                   u"\" is no picture parameter, so the run ignores it; use w, h, wcm, hcm, "
                   u"rotate, enlarge, insertinrtf, quality, saveasbmp, saveasjpg, saveaspng or "
                   u"namefield" +
                   (Barcode ? u" (or type, showcode, fontname, fontsize)." : u"."));
      else if (!Problem.empty())
        Report(Tag, "picture-option",
               u"\"" + std::u16string(Item) + u"\" cannot be read (" + Problem +
                   u"), so the run ignores it; correct the value.");
    });
  }

  void CheckBarcode(const TLintTag& Tag) {
    std::u16string Argument, Params;
    try {
      SplitBarcodeTag(R, Tag.Text, Argument, Params);
    } catch (const std::exception&) {
      return;
    }
    CheckPictureParams(Tag, Params, true);
    const std::u16string TypeName = BarcodeTypeName(Params);
    // With this type the choice depends on the text to encode, so the name is not looked up here;
    // ChooseBarcodeType decides for each text in BarcodeRefusal.
    const bool Auto = EqualsNoCase(TypeName, u"CodeEANAuto");
    if (!Auto && BarcodeTypeFromName(TypeName) == bcTypeUndefined) {
      Report(Tag, "barcode-type",
             (TypeName.empty() ? std::u16string(u"The barcode has no type")
                               : u"\"" + TypeName + u"\" is no barcode type") +
                 u", so the report shows \"?" +
                 (TypeName.empty() ? u"undefined barcode type" : TypeName) +
                 u"?\"; add \"type=\" with a type such as CodeEAN13 or Code128B.");
      // The value cannot be judged without a type, but its fields are still recorded, so that the
      // contract and the list of unread fields stay complete.
      UseFields(Tag, Argument, u"");
      return;
    }
    // The size test keeps a single quote mark from counting as both the opening and the closing
    // one.
    if (Argument.size() >= 2 && Argument.front() == u'"' && Argument.back() == u'"') {
      const std::u16string Text = Argument.substr(1, Argument.size() - 2);
      if (const std::u16string Refusal = BarcodeRefusal(TypeName, Text); !Refusal.empty())
        Report(Tag, "barcode-value",
               u"The barcode cannot encode \"" + Text + u"\" (" + Refusal +
                   u"); correct the text or choose a type that takes it.");
      return;
    }
    const std::u16string Source = Trim(Argument);
    if (IsPlainName(Source)) {
      CheckBarcodeVariable(Tag, TypeName, Source);
      return;
    }
    // UseField is called only for a plain field text and reports a missing field itself. The
    // records are read only when the field was found and data is given.
    const bool Known = TReportRun::IsFieldTagText(Source) &&
                       UseField(Tag, Source[0], std::u16string_view(Source).substr(2), u"");
    if (Known && FWithData) CheckBarcodeRecords(Tag, TypeName, Source);
    if (!TReportRun::IsFieldTagText(Source)) UseFields(Tag, Argument, u"");
  }

  // A barcode over a variable: its --var value is known before the run, a defvar's is not.
  void CheckBarcodeVariable(const TLintTag& Tag, std::u16string_view TypeName,
                            const std::u16string& Name) {
    // Comes before the test for a known name, so that the contract lists variables the template
    // still expects.
    UseVariable(Name, Tag.Line);
    if (!FNames.count(UpperCase(Name))) {
      Report(Tag, "unknown-name",
             u"\"" + Name + u"\" is no variable, so the barcode shows \"?" + Name +
                 u"?\"; pass it with --var or correct the name.");
      return;
    }
    const std::optional<std::u16string> Value = VariableValue(Name);
    if (!Value) return;
    if (const std::u16string Refusal = BarcodeRefusal(TypeName, *Value); !Refusal.empty())
      Report(Tag, "barcode-value",
             u"The barcode cannot encode \"" + *Value + u"\", the value of variable " + Name +
                 u" (" + Refusal + u"); correct the value or choose a type that takes it.");
  }

  // The painter's or the tag's refusal of Text; empty when the barcode can be drawn.
  static std::u16string BarcodeRefusal(std::u16string_view TypeName, const std::u16string& Text) {
    if (Text.empty()) return {};  // the tag writes nothing
    std::u16string Refusal;
    const TBarcodeType Type = ChooseBarcodeType(TypeName, Text, Refusal);
    if (!Refusal.empty()) return Refusal;
    // The trailing periods go because the callers put this text in parentheses.
    Refusal = BarcodeTextRefusal(Text, Type);
    while (!Refusal.empty() && Refusal.back() == u'.') Refusal.pop_back();
    return Refusal;
  }

  // With data: the field's value in each record, as the run reads it; the first the barcode
  // cannot encode is named.
  void CheckBarcodeRecords(const TLintTag& Tag, std::u16string_view TypeName,
                           const std::u16string& Source) {
    const int Index = Source[0] - u'A';
    TDataSet* D = FData[Index];
    // A closed dataset has no records to read, so nothing is said about its values.
    if (!D || !D->Active()) return;
    TField* F = D->FindField(std::u16string_view(Source).substr(2));
    if (!F) return;
    int Record = 0;
    for (D->First(); !D->Eof(); D->Next()) {
      ++Record;
      const std::u16string Text =
          R.GetFieldValue(Index, std::u16string_view(Source).substr(2), u"");
      if (const std::u16string Refusal = BarcodeRefusal(TypeName, Text); !Refusal.empty()) {
        Report(Tag, "barcode-value",
               u"Record " + IntToStr(Record) + u" of dataset " + std::u16string(1, Source[0]) +
                   u" holds \"" + Text + u"\" in " + Source.substr(2) +
                   u", which the barcode cannot encode (" + Refusal +
                   u"); correct the data or choose a type that takes it.");
        break;
      }
    }
    // The loop moves the dataset's cursor. Going back to the first record gives conditions
    // evaluated afterwards the same record they would have met without this check.
    D->First();
  }

  // Each branch of a case is checked as a condition built from selector and value.
  // "case(A.Kind;=1,One;#ELSE#,Other)" has the selector "A.Kind"; the piece "=1,One" gives the
  // condition "A.Kind=1", and the #ELSE# piece has no condition to check.
  void CheckCase(const TLintTag& Tag) {
    const std::u16string Arg = Argument(Tag.Name);
    size_t From = Arg.find(u';');
    const std::u16string Selector = Arg.substr(0, From);
    UseFields(Tag, Selector, u"");
    while (From != npos) {
      const size_t To = Arg.find(u';', From + 1);
      const std::u16string Piece =
          Trim(std::u16string_view(Arg).substr(From + 1, To == npos ? npos : To - From - 1));
      From = To;
      if (Piece.empty()) break;
      const std::u16string Value = Piece.substr(0, Piece.find(u','));
      if (!Value.empty() && !EqualsNoCase(Value, u"#ELSE#")) CheckCondition(Tag, Selector + Value);
    }
  }

  void CheckNumToText(const TLintTag& Tag) {
    // Three options are separated by two semicolons, so a third semicolon means at least one too
    // many.
    if (std::count(Tag.Format.begin(), Tag.Format.end(), u';') > 2)
      Report(Tag, "numtotext-option",
             u"A number in words takes at most three options (currency;subcurrency;language); "
             u"remove the extra ones.");
    const std::u16string Arg = Trim(Argument(Tag.Name));
    if (Arg.size() >= 2 && Arg.front() == u'"' && Arg.back() == u'"') {
      std::u16string Clean;
      // Blanks and thousands separators are taken out before the number is read. With a comma as
      // separator, "1,234" is tested as 1234.
      for (char16_t C : Arg.substr(1, Arg.size() - 2))
        if (C != u' ' && C != R.Owner.FormatSettings.ThousandSeparator) Clean += C;
      double V = 0;
      if (!Clean.empty() && !TryStrToFloat(Clean, V, R.Owner.FormatSettings))
        Report(Tag, "numtotext-option",
               u"\"" + Arg +
                   u"\" is not a number, so the words cannot be written; give a "
                   u"number, a field or a calculation.");
      return;
    }
    // A calculation may read running totals, which Finish then looks up; a plain field or number
    // has none.
    if (!Arg.empty() && Arg[0] == u'=') ReadTotals(Tag, Arg);
    UseFields(Tag, Arg, u"");
  }

  void CheckStringFunction(const TLintTag& Tag) {
    std::u16string Name, Arg, Rest;
    try {
      R.SplitFunction(Tag.Name, Name, Arg, Rest);
    } catch (const std::exception&) {
      return;
    }
    const std::u16string F = LowerCase(Trim(Name));
    // The pair holds the fewest and the most arguments, under lower-case names because F is
    // lowered. When the two differ, the message says "at least" and names the lower bound.
    static const std::map<std::u16string, std::pair<size_t, size_t>> kArity = {
        {u"str_upper", {1, 1}},     {u"str_lower", {1, 1}},      {u"str_proper", {1, 1}},
        {u"str_trim", {1, 1}},      {u"str_part", {3, 3}},       {u"str_partcs", {3, 3}},
        {u"str_replace", {1, 999}}, {u"str_replacecs", {1, 999}}};
    const auto It = kArity.find(F);
    if (It == kArity.end()) {
      Report(Tag, "unknown-function",
             u"No function is called \"" + Trim(Name) +
                 u"\"; the text functions are str_upper, str_lower, str_proper, str_trim, "
                 u"str_part, str_partcs, str_replace and str_replacecs.");
      return;
    }
    size_t Count = 0;
    try {
      // NextArgument takes one argument off the front of List, so the turns of the loop count the
      // arguments. Only blanks left over count as the end.
      for (std::u16string List = Arg; !TrimBlanks(List).empty(); ++Count) R.NextArgument(List);
    } catch (const std::exception&) {
      Report(Tag, "bracket", u"The arguments' quotes do not pair up; close every \"\\\"\".");
      return;
    }
    if (Count < It->second.first || Count > It->second.second)
      Report(Tag, "argument-count",
             u"\"" + F + u"\" takes " +
                 (It->second.first == It->second.second
                      ? IntToStr(long(It->second.first))
                      : u"at least " + IntToStr(long(It->second.first))) +
                 u" argument(s), not " + IntToStr(long(Count)) + u".");
    UseFields(Tag, Arg, u"");
  }

  void CheckInclude(const TLintTag& Tag) {
    const size_t Open = Tag.Text.find(u'('), Close = Tag.Text.rfind(u')');
    // Without a closing parenthesis after the opening one there is no path to check.
    if (Open == npos || Close == npos || Close <= Open) return;
    const std::u16string Path =
        Trim(std::u16string_view(Tag.Text).substr(Open + 1, Close - Open - 1));
    if (Path.empty()) return;
    if (FContract) FContract->Files.push_back({Path, "include", Tag.Line});
    const std::u16string File = ResolveInclude(R.Owner.ReportFile(), Path);
    // The chain starts with the template, so a file that includes the template again is found as a
    // circle.
    std::vector<std::u16string> Chain = {Canonical(R.Owner.ReportFile())};
    std::u16string Missing, Loop;
    FollowInclude(File, Chain, Missing, Loop);
    if (!Missing.empty())
      Report(Tag, "include-missing",
             u"The included file \"" + Missing +
                 u"\" does not exist or cannot be read; correct the path (it is relative to "
                 u"the template's folder).");
    else if (!Loop.empty())
      Report(Tag, "include-recursive",
             u"The file \"" + Loop +
                 u"\" includes itself, directly or through other files; remove the inclusion "
                 u"that closes the circle.");
  }

  static std::u16string ResolveInclude(const std::u16string& From, std::u16string Path) {
    if (Path.find(u'\\') != npos) {
      std::replace(Path.begin(), Path.end(), u'\\', u'/');
      return Path;
    }
    // Reads the first unit, so Path must not be empty; both callers test that before the call.
    if (Path[0] == u'/') return Path;
    // A bare name is looked for beside the including file: "part.rtf" included from "/t/main.rtf"
    // becomes "/t/part.rtf". If From has no folder, Path stays as it is.
    const size_t Slash = From.find_last_of(u"/\\");
    return (Slash == npos ? std::u16string() : From.substr(0, Slash + 1)) + Path;
  }

  // Gives different spellings of one file the same key, so that a circle is recognised. The weak
  // form also accepts paths that do not exist, and on an error the path itself serves as the key.
  static std::u16string Canonical(const std::u16string& Path) {
    std::error_code Error;
    const auto C = std::filesystem::weakly_canonical(std::filesystem::path(ToUtf8(Path)), Error);
    return Error ? Path : FromUtf8(C.string());
  }

  // Follows File's inclusions depth first; sets Missing or Loop at the first fault.
  void FollowInclude(const std::u16string& File, std::vector<std::u16string>& Chain,
                     std::u16string& Missing, std::u16string& Loop) {
    const std::u16string Key = Canonical(File);
    // The chain holds the files being followed at this moment, not all that were seen. A file
    // included twice side by side is therefore no circle.
    if (std::find(Chain.begin(), Chain.end(), Key) != Chain.end()) {
      Loop = File;
      return;
    }
    if (Chain.size() > kMaxIncludeDepth) return;
    const std::optional<std::u16string> Text =
        FileExists(File) ? ReadFileDecoded(File, AnsiCodePage()) : std::nullopt;
    if (!Text) {
      Missing = File;
      return;
    }
    Chain.push_back(Key);
    // The two prefixes are searched one after the other, so inclusions of the first kind are
    // followed before those of the second, whatever their order in the file.
    for (std::u16string_view Prefix : {u"\\\\insertfile(", u"\\\\insertrtffile("}) {
      for (size_t P = FindNoCase(*Text, Prefix); P != npos && Missing.empty() && Loop.empty();
           P = FindNoCase(*Text, Prefix, P + 1)) {
        const size_t S = FindNoCase(*Text, u")\\\\", P + Prefix.size());
        if (S == npos) break;
        const std::u16string Inner =
            Trim(std::u16string_view(*Text).substr(P + Prefix.size(), S - P - Prefix.size()));
        // Paths are resolved against the file that contains the inclusion, not against the
        // template.
        if (!Inner.empty()) FollowInclude(ResolveInclude(File, Inner), Chain, Missing, Loop);
      }
    }
    Chain.pop_back();
  }

  // ---- Data ----

  void UseDataSet(const TLintTag& Tag, char16_t Letter) {
    if (!FWithData || FData[Letter - u'A']) return;
    // The insertion succeeds once for each letter, so a missing dataset is reported at its first
    // use and not at each tag that names it.
    if (!FReportedDataSets.insert(Letter).second) return;
    Report(Tag, "unknown-dataset",
           u"No data is given for dataset " + std::u16string(1, Letter) +
               u"; add --csv, --json "
               u"or --query " +
               std::u16string(1, Letter) + u"=..., or correct the letter.");
  }

  void UseFields(const TLintTag& Tag, std::u16string_view Text, std::u16string_view Format) {
    for (const auto& [Letter, Field] : FieldRefs(Text)) UseField(Tag, Letter, Field, Format);
  }

  // Records a field use; false when the data lacks the field.
  bool UseField(const TLintTag& Tag, char16_t Letter, std::u16string_view Field,
                std::u16string_view Format) {
    if (Field.empty()) return true;
    // "0", "@" and names starting with "#" are no fields of the data. They touch the dataset, but
    // are neither listed in the contract nor looked up.
    const bool Special = Field == u"0" || Field == u"@" || Field[0] == u'#';
    if (FContract && !Special) ContractField(Tag, Letter, Field, Format);
    // Only the data's fields are compared with what the template reads.
    if (FWithData) FReadFields.insert(std::u16string{Letter} + UpperCase(Field));
    if (!FWithData) return true;
    UseDataSet(Tag, Letter);
    TDataSet* D = FData[Letter - u'A'];
    // A missing dataset has been reported by the call above, and its fields cannot be looked up.
    if (!D || Special) return true;
    TField* F = D->FindField(Field);
    if (!F) {
      Report(Tag, "unknown-field",
             u"Dataset " + std::u16string(1, Letter) + u" has no field \"" + std::u16string(Field) +
                 u"\"; correct the name (the data has " + FieldList(*D) + u").");
      return false;
    }
    if (R.IsPictureField(*F)) {
      // A picture field's format is the picture's parameters.
      CheckPictureParams(Tag, Format, false);
      return true;
    }
    const std::string Want = FormatType(Format);
    const TFieldType T = F->DataType();
    // Only clear contradictions are reported: a date format such as "dd.mm.yyyy" on a numeric
    // field, or a number format such as "0.00" on a date field. Formats that FormatType calls
    // "any", "text" or "boolean" are let through.
    if ((Want == "date" && IsNumericField(T)) || (Want == "number" && IsDateField(T)))
      Report(Tag, "bad-format",
             u"The format \"" + std::u16string(Format) + u"\" is a " + FromUtf8(Want) +
                 u" format but " + std::u16string(1, Letter) + u"." + std::u16string(Field) +
                 u" is a " + (IsDateField(T) ? u"date" : u"number") +
                 u" field; use a format of the field's type.");
    return true;
  }

  static std::u16string FieldList(const TDataSet& D) {
    std::u16string L;
    // At most twelve names are listed, to keep the message readable; the dots added below show
    // that there are more.
    for (int I = 0; I < D.FieldCount() && I < 12; ++I) {
      if (I) L += u", ";
      L += D.Fields(I).FieldName();
    }
    if (D.FieldCount() > 12) L += u", ...";
    return L;
  }

  // Variables are listed in the order of their first use and with the spelling used there; later
  // uses in another case add their line to the same entry.
  void UseVariable(std::u16string_view Name, int Line) {
    if (!FContract) return;
    for (auto& V : FContract->Variables)
      if (EqualsNoCase(V.Name, Name)) {
        V.Lines.push_back(Line);
        return;
      }
    FContract->Variables.push_back({std::u16string(Name), {Line}});
  }

  void ContractField(const TLintTag& Tag, char16_t Letter, std::u16string_view Field,
                     std::u16string_view Format) {
    auto& Sets = FContract->DataSets;
    auto Set = std::find_if(Sets.begin(), Sets.end(), [&](auto& S) { return S.Letter == Letter; });
    if (Set == Sets.end()) {
      Sets.push_back({Letter, {}});
      // Keeps the datasets in the order of their letters. The insertion and the sort both make the
      // earlier iterator useless, so the entry is searched again.
      std::sort(Sets.begin(), Sets.end(), [](auto& A, auto& B) { return A.Letter < B.Letter; });
      Set = std::find_if(Sets.begin(), Sets.end(), [&](auto& S) { return S.Letter == Letter; });
    }
    auto Use = std::find_if(Set->Fields.begin(), Set->Fields.end(),
                            [&](auto& U) { return EqualsNoCase(U.Name, Field); });
    if (Use == Set->Fields.end()) {
      Set->Fields.push_back({std::u16string(Field), {}, "any", {}});
      Use = Set->Fields.end() - 1;
    }
    // Tags arrive in file order, so comparing with the last line is enough to list a line once.
    if (Use->Lines.empty() || Use->Lines.back() != Tag.Line) Use->Lines.push_back(Tag.Line);
    if (Format.empty()) return;
    if (std::find(Use->Formats.begin(), Use->Formats.end(), Format) == Use->Formats.end())
      Use->Formats.emplace_back(Format);
    const std::string Type = Tag.Role == trPicture ? "picture" : FormatType(Format);
    // The first format that settles a type wins. With "label" and then "0.00" the type goes from
    // any to number, and a later date format does not change it.
    if (Use->Type == "any") Use->Type = Type;
  }

  // Requires a contract and a name in upper case, since names are compared exactly. The reference
  // points into a vector and is good until the next total is added, so callers use it at once.
  TTemplateContract::TTotalUse& Total(const std::u16string& Name) {
    for (auto& T : FContract->Totals)
      if (T.Name == Name) return T;
    FContract->Totals.push_back({Name, {}, {}});
    return FContract->Totals.back();
  }

  // ---- The end of the template ----

  void Finish() {
    for (const TOpenSection& S : FSections) Unclosed(S);
    for (const auto* Stack : {&FIfs, &FIifs})
      for (size_t Tag : *Stack)
        Report(FOpenTags[Tag], "block-unclosed",
               u"This block has no \"" + std::u16string(Stack == &FIfs ? u"endif" : u"endiif") +
                   u"\" after it; add the end tag where the conditional text ends.");
    for (const TTotalRead& Read : FReads) {
      // The numbers of the reading and the registering tag are compared. A total read in tag 3 and
      // first registered in tag 7 comes too early; equal numbers are accepted, as when a scan tag
      // reads a total that it registers itself.
      const auto It = FRegistered.find(UpperCase(Read.Name));
      if (It == FRegistered.end())
        Report(FOpenTags[Read.Tag], "total-unregistered",
               u"No section registers the running total \"" + Read.Name + u"\"; add \"calc(" +
                   Read.Name +
                   u")\" to the scan tag of the section that "
                   u"sums it.");
      else if (It->second > Read.Tag)
        Report(FOpenTags[Read.Tag], "total-before-section",
               u"The running total \"" + Read.Name +
                   u"\" is read before the section that registers it; move the tag below "
                   u"that section (into its footer or after its end).");
    }
    // This has to wait for the end because the scan or move may stand below the condition. A tag
    // is warned about once, even when it names several such fields.
    if (!FWithData)
      for (const auto& [Letter, Tag] : FConditionFields)
        if (!FScanned.count(Letter) && !FMoved.count(Letter) && FConditionWarned.insert(Tag).second)
          Report(FOpenTags[Tag], "condition-field",
                 u"Dataset " + std::u16string(1, Letter) +
                     u" is never scanned or moved, so this condition compares its first "
                     u"record only; put it in a \"scan(" +
                     std::u16string(1, Letter) + u")\" section if every record is meant.");
    // With a listallfields tag all fields appear in the report, so none is called unread.
    if (FReport && FWithData && !FListsAll)
      for (size_t I = 0; I < 26; ++I)
        if (FData[I])
          for (int K = 0; K < FData[I]->FieldCount(); ++K) {
            // The set holds letter and upper-case name without a dot, as UseField stores them
            // ("APRICE"), while the result shows the data's own spelling ("A.Price").
            const std::u16string Name = FData[I]->Fields(K).FieldName();
            if (!FReadFields.count(std::u16string{char16_t(u'A' + I)} + UpperCase(Name)))
              FReport->UnreadFields.push_back(std::u16string{char16_t(u'A' + I), u'.'} + Name);
          }
    // Most problems are found in the file's order: only those found at its end move.
    const auto Before = [](const TLintProblem& A, const TLintProblem& B) {
      return A.Line != B.Line ? A.Line < B.Line : A.Column < B.Column;
    };
    // The stable sort keeps problems at the same place in the order in which they were found.
    if (FReport && !std::is_sorted(FReport->Problems.begin(), FReport->Problems.end(), Before))
      std::stable_sort(FReport->Problems.begin(), FReport->Problems.end(), Before);
  }

  void Report(const TLintTag& Tag, const char* Code, std::u16string Message,
              std::u16string Context = {}) {
    // When only the contract is wanted, the checks still run for what they record, and their
    // messages end here.
    if (!FReport) return;
    TLintProblem P;
    P.Code = Code;
    // The severity comes from the rule with the same code. A code without a rule keeps the default
    // of TLintProblem, so a new check needs its entry in LintRules.
    for (const TLintRule& Rule : LintRules())
      if (P.Code == Rule.Code) P.Severity = Rule.Severity;
    P.Message = std::move(Message);
    P.Line = Tag.Line;
    P.Column = Tag.Column;
    P.Tag = Tag.Text;
    // The surroundings are taken from the tag's own place unless the caller passes others, as
    // WalkSegment does to show the text wrongly read as a tag.
    P.Context = Context.empty() ? FSource->Context(Tag.Start, Tag.End) : std::move(Context);
    FReport->Problems.push_back(std::move(P));
  }

  TReportRun& R;
  TLintReport* FReport;
  TTemplateContract* FContract;
  bool FWithData;
  bool FRtf = true;
  bool FListsAll = false;
  // By letter, A at 0; null where no data is given.
  std::array<TDataSet*, 26> FData{};
  std::optional<TLintSource> FSource;
  const char16_t* FTable = nullptr;  // the decoding of FSource's bytes, null for decoded text
  mutable std::u16string FWide;      // a piece of the bytes decoded
  TLintTag FTag;                     // the tag being read
  std::u16string FContent, FCodes;   // its text after the repair, and its codes
  int FCodePage = 0;                 // of the RTF template's hex escapes
  std::set<std::u16string> FNames;   // variables and defvar names, upper case
  mutable std::unordered_map<std::u16string, TLintTag> FClassified;  // by text
  mutable std::u16string FClean, FDecoded, FKey;                     // ReadCandidate's buffers
  // Number of the tag being checked, counted from zero; it orders tags and is the key of
  // FOpenTags.
  size_t FTagCount = 0;
  std::map<size_t, TLintTag> FOpenTags;  // tags that later checks report on, by number
  // Numbers of the start tags of blocks still open, the innermost last.
  std::vector<size_t> FIfs, FIifs;
  // Sections still open, the outermost first.
  std::vector<TOpenSection> FSections;
  std::map<std::u16string, size_t> FRegistered;  // total name → first registering tag
  std::vector<TTotalRead> FReads;
  // Letters seen in a scan tag, in a move tag, and in a report of missing data.
  std::set<char16_t> FScanned, FMoved, FReportedDataSets;
  // Letter and tag number of each field read in a condition, kept for the warning in Finish.
  std::vector<std::pair<char16_t, size_t>> FConditionFields;
  std::set<size_t> FConditionWarned;
  std::set<std::u16string> FReadFields;             // with data only
  std::map<unsigned, std::u16string> FDamageLists;  // by damage kinds
  std::vector<std::unique_ptr<TMemoryDataSet>> FStubs;
};

}  // namespace

// Builds a walker for this one call. Errors raised while the template is loaded or walked pass
// through to the caller.
void WalkTemplate(DEZIDizezu2& Rep, std::span<TDataSet* const> DataSets, TLintReport* Report,
                  TTemplateContract* Contract) {
  TWalker(TReportRun::Of(Rep), DataSets, Report, Contract).Run();
}

TLintReport LintTemplate(DEZIDizezu2& Rep, std::span<TDataSet* const> DataSets) {
  TLintReport Report;
  WalkTemplate(Rep, DataSets, &Report, nullptr);
  return Report;
}

// Walks without datasets and without a report, so only the uses of fields, variables, totals and
// files are collected.
TTemplateContract ReadTemplateContract(DEZIDizezu2& Rep) {
  TTemplateContract Contract;
  WalkTemplate(Rep, {}, nullptr, &Contract);
  return Contract;
}
