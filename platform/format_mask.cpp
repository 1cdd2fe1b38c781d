// Edit masks for display: the mask's character positions take the value's characters in
// order, literals come from the mask. Built by appending (from the end, then reversed, for a
// right-aligned "!" mask), so a long value costs linear time.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/format.h"

namespace {

enum TMaskCase { mcaNone, mcaUpper, mcaLower };

struct TMaskItem {
  bool Position;  // takes a character of the value
  char16_t Literal;
  TMaskCase Case;
};

struct TParsedMask {
  std::vector<TMaskItem> Items;
  bool Reverse = false;
  bool SaveLiterals = true;
  char16_t Blank = u' ';
};

bool IsPositionChar(char16_t C) {
  switch (C) {
    case u'L':
    case u'l':
    case u'A':
    case u'a':
    case u'C':
    case u'c':
    case u'0':
    case u'9':
    case u'#':
      return true;
    default:
      return false;
  }
}

TParsedMask ParseMask(std::u16string_view EditMask, const TFormatSettings& FS) {
  TParsedMask R;
  // The first ";" that no backslash escapes ends the mask; the save flag and the blank follow.
  size_t End = EditMask.size();
  for (size_t I = 0; I < EditMask.size(); I++) {
    if (EditMask[I] == u'\\') {
      I++;
    } else if (EditMask[I] == u';') {
      End = I;
      break;
    }
  }
  if (End < EditMask.size()) {
    std::u16string_view Rest = EditMask.substr(End + 1);
    size_t Semi = Rest.find(u';');
    std::u16string_view Save = Rest.substr(0, Semi);
    R.SaveLiterals = !(Save.size() == 1 && Save[0] == u'0');
    if (Semi != std::u16string_view::npos && Semi + 1 < Rest.size()) R.Blank = Rest[Semi + 1];
  }

  TMaskCase Case = mcaNone;
  for (size_t I = 0; I < End; I++) {
    char16_t C = EditMask[I];
    if (C == u'\\') {
      if (I + 1 < End) R.Items.push_back({false, EditMask[++I], mcaNone});
    } else if (C == u'!') {
      R.Reverse = true;
    } else if (C == u'<' && I + 1 < End && EditMask[I + 1] == u'>') {
      Case = mcaNone;
      I++;
    } else if (C == u'<') {
      Case = mcaLower;
    } else if (C == u'>') {
      Case = mcaUpper;
    } else if (IsPositionChar(C)) {
      R.Items.push_back({true, 0, Case});
    } else if (C == u':') {
      R.Items.push_back({false, FS.TimeSeparator, mcaNone});
    } else if (C == u'/') {
      R.Items.push_back({false, FS.DateSeparator, mcaNone});
    } else if (C == u'_') {
      R.Items.push_back({false, u' ', mcaNone});
    } else {
      R.Items.push_back({false, C, mcaNone});
    }
  }
  return R;
}

// Latin Extended-A pairs: which member of a case pair a code unit is (0 outside the pairs).
int ExtendedAKind(char16_t C) {  // 1 upper, 2 lower
  bool EvenUpper;
  if (C >= 0x100 && C <= 0x137)
    EvenUpper = true;
  else if (C >= 0x139 && C <= 0x148)
    EvenUpper = false;
  else if (C >= 0x14A && C <= 0x177)
    EvenUpper = true;
  else if (C >= 0x179 && C <= 0x17E)
    EvenUpper = false;
  else
    return 0;
  return (C % 2 == 0) == EvenUpper ? 1 : 2;
}

// ASCII, Latin-1 and Latin Extended-A, the letters of the Western and Central European code
// pages; other scripts keep their case.
char16_t ApplyCase(char16_t C, TMaskCase Case) {
  if (Case == mcaUpper) {
    if ((C >= u'a' && C <= u'z') || (C >= 0xE0 && C <= 0xFE && C != 0xF7)) return char16_t(C - 32);
    if (ExtendedAKind(C) == 2) return char16_t(C - 1);
  } else if (Case == mcaLower) {
    if ((C >= u'A' && C <= u'Z') || (C >= 0xC0 && C <= 0xDE && C != 0xD7)) return char16_t(C + 32);
    if (ExtendedAKind(C) == 1) return char16_t(C + 1);
  }
  return C;
}

}  // namespace

std::u16string FormatMaskText(std::u16string_view EditMask, std::u16string_view Value,
                              const TFormatSettings& FS) {
  TParsedMask M = ParseMask(EditMask, FS);
  std::u16string Out;
  Out.reserve(Value.size() + M.Items.size());
  if (M.SaveLiterals) {
    // The value carries the literals already: position by position.
    size_t V = 0;
    for (const TMaskItem& It : M.Items) {
      if (V < Value.size())
        Out += It.Position ? ApplyCase(Value[V++], It.Case) : (V++, It.Literal);
      else
        Out += It.Position ? M.Blank : It.Literal;
    }
    if (V < Value.size()) Out.append(Value.substr(V));
    return Out;
  }
  if (!M.Reverse) {
    size_t V = 0;
    for (const TMaskItem& It : M.Items) {
      if (!It.Position)
        Out += It.Literal;
      else
        Out += V < Value.size() ? ApplyCase(Value[V++], It.Case) : M.Blank;
    }
    if (V < Value.size()) Out.append(Value.substr(V));
    return Out;
  }
  // Right-aligned: fill from the end; the value's unused head stays in front.
  size_t V = Value.size();
  for (auto It = M.Items.rbegin(); It != M.Items.rend(); ++It) {
    if (!It->Position)
      Out += It->Literal;
    else
      Out += V > 0 ? ApplyCase(Value[--V], It->Case) : M.Blank;
  }
  std::reverse(Out.begin(), Out.end());
  return std::u16string(Value.substr(0, V)) + Out;
}
