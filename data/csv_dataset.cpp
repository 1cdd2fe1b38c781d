// CSV datasets (docs/data-sources.md): UTF-8, RFC 4180 quoting, a header row of "Name" or
// "Name:type" cells. One pass over the text: the reader hands out one record at a time as
// views into the text (or into a scratch buffer for cells with doubled quotes), and each cell
// goes straight into its column.
#include <cstring>

#include "data/dataset.h"
#include "data/value_text.h"
#include "platform/files.h"
#include "platform/utf.h"

namespace {

// Turns CSV text into an open in-memory data set. Both entry points, one for text in memory and
// one for a file, end in ParseCsv, which builds the field definitions from the first record, then
// pulls record after record from the reader and adds one value per cell before posting. The cells
// are views that hold only until the next record is read, and the text must outlive the reader.
// Syntax errors, wrong cell counts and bad values are raised through the reader's Fail, which adds
// the source and the line.
struct TCsvCell {
  std::string_view Text;
  bool Quoted = false;
};

class TCsvReader {
 public:
  TCsvReader(std::string_view Text, std::string Source) : FText(Text), FSource(std::move(Source)) {
    // Skips a UTF-8 byte order mark, which would otherwise become part of the first field name.
    if (FText.substr(0, 3) == "\xEF\xBB\xBF") FPos = 3;
  }

  // Reads the next record into Cells; false at the end of the text. Line is where it began.
  bool Next(std::vector<TCsvCell>& Cells, size_t& Line) {
    Cells.clear();
    // A line break at the very end leaves FPos at the size, so it does not produce an extra empty
    // record.
    if (FPos >= FText.size()) return false;
    Line = FLine;
    FScratch.clear();
    FSpans.clear();
    for (;;) {
      // FPos may already be at the end here: text that ends in "a," still yields a second, empty
      // cell.
      TSpan S{FPos, 0, false, false};
      if (FPos < FText.size() && FText[FPos] == '"') {
        S.Quoted = true;
        // Kept because the search for the closing quote can run over many lines, and the message
        // should name the line where the cell began.
        size_t QuoteLine = FLine;
        size_t Start = ++FPos;
        for (;;) {
          const void* Q = std::memchr(FText.data() + FPos, '"', FText.size() - FPos);
          if (!Q) Fail(QuoteLine, "a quoted cell has no closing quote");
          size_t At = size_t(static_cast<const char*>(Q) - FText.data());
          // Line breaks inside quotes belong to the cell but still count, or later messages would
          // name the wrong line.
          CountLines(FPos, At);
          if (At + 1 < FText.size() && FText[At + 1] == '"') {
            // A doubled quote: this cell is copied without the second quote of each pair.
            if (!S.Scratch) {
              S.Scratch = true;
              S.Pos = FScratch.size();
            }
            // For the cell "a""b" the first pass appends a and one quote and moves past the second
            // quote; the pass that finds the closing quote appends b, which gives a length of 3.
            FScratch.append(FText.substr(FPos, At + 1 - FPos));
            FPos = At + 2;
            continue;
          }
          if (S.Scratch) {
            FScratch.append(FText.substr(FPos, At - FPos));
            S.Len = FScratch.size() - S.Pos;
          } else {
            S.Pos = Start;
            S.Len = At - Start;
          }
          FPos = At + 1;
          break;
        }
        if (FPos < FText.size() && !IsCellEnd(FText[FPos]))
          Fail(FLine, "unexpected text after the closing quote of cell " +
                          std::to_string(FSpans.size() + 1) +
                          " (a quote inside a cell is written twice)");
      } else {
        while (FPos < FText.size() && !IsCellEnd(FText[FPos])) {
          if (FText[FPos] == '"')
            Fail(FLine, "a quote inside unquoted cell " + std::to_string(FSpans.size() + 1) +
                            " (quote the whole cell and write the quote twice)");
          ++FPos;
        }
        S.Len = FPos - S.Pos;
      }
      FSpans.push_back(S);
      if (FPos >= FText.size()) break;
      char C = FText[FPos++];
      if (C == ',') continue;
      // CR LF counts as one line end; a CR or LF alone ends the record too.
      if (C == '\r' && FPos < FText.size() && FText[FPos] == '\n') ++FPos;
      ++FLine;
      break;
    }
    // The views are made only now, after the last append, because a growing FScratch may move its
    // buffer and leave earlier views dangling.
    for (const TSpan& S : FSpans)
      Cells.push_back(
          {(S.Scratch ? std::string_view(FScratch) : FText).substr(S.Pos, S.Len), S.Quoted});
    return true;
  }

  [[noreturn]] void Fail(size_t Line, const std::string& Message) const {
    throw EDataSetError(FSource + ", line " + std::to_string(Line) + ": " + Message + ".");
  }

 private:
  static bool IsCellEnd(char C) { return C == ',' || C == '\n' || C == '\r'; }
  void CountLines(size_t From, size_t To) {
    for (size_t I = From; I < To; ++I)
      if (FText[I] == '\n') ++FLine;
  }

  // A cell as offsets, into the text or into FScratch, until the record is complete.
  struct TSpan {
    size_t Pos, Len;
    bool Quoted, Scratch;
  };

  std::string_view FText;
  std::string FSource;
  size_t FPos = 0, FLine = 1;
  std::string FScratch;
  std::vector<TSpan> FSpans;
};

}  // namespace

namespace {

// "Name" or "Name:type"; the type after the last ":" must be one of the known names.
TFieldDef ParseHeaderCell(const TCsvReader& Reader, std::string_view Cell, size_t Column) {
  std::string_view Name = Cell, TypeName;
  // Splitting at the last colon lets a name contain colons: "a:b:date" is the field a:b of type
  // date, while "a:b" fails unless b is a known type.
  size_t Colon = Cell.rfind(':');
  if (Colon != std::string_view::npos) {
    Name = Cell.substr(0, Colon);
    TypeName = Cell.substr(Colon + 1);
  }
  while (!Name.empty() && Name.front() == ' ') Name.remove_prefix(1);
  while (!Name.empty() && Name.back() == ' ') Name.remove_suffix(1);
  while (!TypeName.empty() && TypeName.front() == ' ') TypeName.remove_prefix(1);
  while (!TypeName.empty() && TypeName.back() == ' ') TypeName.remove_suffix(1);
  TFieldDef Def{FromUtf8(Name), ftString};
  if (Name.empty()) Reader.Fail(1, "header cell " + std::to_string(Column) + " has no field name");
  if (Colon != std::string_view::npos && !FieldTypeFromName(TypeName, Def.Type))
    Reader.Fail(1, "unknown field type " + QuoteForMessage(TypeName) + " in header cell " +
                       QuoteForMessage(Cell) +
                       " (known: string widestring smallint integer word float currency bcd "
                       "autoinc boolean date "
                       "time datetime timestamp memo widememo fmtmemo blob graphic)");
  return Def;
}

std::string Counted(size_t N, const char* Noun) {
  return std::to_string(N) + " " + Noun + (N == 1 ? "" : "s");
}

std::unique_ptr<TMemoryDataSet> ParseCsv(std::string_view Text, const std::u16string& BaseDir,
                                         std::u16string Name, const std::string& Source) {
  TCsvReader Reader(Text, Source);
  std::vector<TCsvCell> Cells;
  size_t Line = 1;
  // A blank first line arrives as one empty, unquoted cell. A quoted empty cell passes this test
  // and is refused by ParseHeaderCell for having no name.
  if (!Reader.Next(Cells, Line) || (Cells.size() == 1 && Cells[0].Text.empty() && !Cells[0].Quoted))
    Reader.Fail(1, "no header row (the first line names the fields)");
  std::vector<TFieldDef> Defs;
  for (size_t I = 0; I < Cells.size(); ++I)
    Defs.push_back(ParseHeaderCell(Reader, Cells[I].Text, I + 1));
  std::unique_ptr<TMemoryDataSet> DS;
  try {
    DS = std::make_unique<TMemoryDataSet>(Defs, std::move(Name));
  } catch (const EDataSetError& E) {
    Reader.Fail(1, MessageBody(E));
  }
  // One record per line (line breaks inside quotes only make this too generous).
  size_t Lines = 1;
  for (const char* P = Text.data();
       (P = static_cast<const char*>(std::memchr(P, '\n', size_t(Text.data() + Text.size() - P))));
       ++P)
    ++Lines;
  // The count includes the header: a header and two records without a final line break reserve
  // room for 3.
  DS->Reserve(Lines);
  while (Reader.Next(Cells, Line)) {
    // In a data set with a single field a blank line has the right number of cells, so it is not
    // skipped but becomes a record holding null.
    if (Cells.size() != Defs.size()) {
      // Blank lines are skipped where they cannot be a record.
      if (Cells.size() == 1 && Cells[0].Text.empty() && !Cells[0].Quoted) continue;
      Reader.Fail(Line, Counted(Cells.size(), "cell") + ", but the header names " +
                            Counted(Defs.size(), "field"));
    }
    for (size_t I = 0; I < Cells.size(); ++I) {
      const TCsvCell& C = Cells[I];
      TFieldType Type = Defs[I].Type;
      // An empty cell is null only when unquoted; a quoted empty one goes through the text
      // conversion. For the binary types a cell with text names a file whose bytes become the
      // value.
      try {
        if (C.Text.empty() && !C.Quoted)
          DS->AddNull();
        else if ((Type == ftBlob || Type == ftGraphic || Type == ftTypedBinary) && !C.Text.empty())
          DS->AddBytes(ReadBlobFile(BaseDir, C.Text));
        else
          AddValueFromText(*DS, Type, C.Text);
      } catch (const EDataSetError& E) {
        // Drops the values already added for this record before the error leaves the function.
        DS->CancelRecord();
        Reader.Fail(Line, "field \"" + ToUtf8(Defs[I].Name) + "\": " + MessageBody(E));
      }
    }
    DS->Post();
  }
  DS->Open();
  return DS;
}

}  // namespace

std::unique_ptr<TMemoryDataSet> ParseCsvDataSet(std::string_view Text,
                                                const std::u16string& BaseDir,
                                                std::u16string Name) {
  // Taken before Name is moved from; messages then cite the data set's name in place of a path.
  std::string Source = ToUtf8(Name);
  return ParseCsv(Text, BaseDir, std::move(Name), Source);
}

std::unique_ptr<TMemoryDataSet> LoadCsvDataSet(const std::u16string& Path) {
  std::string Reason;
  std::optional<std::string> Text = ReadWholeFile(Path, TInputKind::Data, &Reason);
  if (!Text) throw EDataSetError("Cannot open file \"" + ToUtf8(Path) + "\".\n" + Reason);
  // Files named in binary cells are looked up with the CSV file's own folder as the base.
  return ParseCsv(*Text, FolderOf(Path), StemOf(Path), ToUtf8(Path));
}
