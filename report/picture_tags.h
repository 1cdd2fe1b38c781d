// Helpers of the picture tags shared by the engine's sources and its tests.
#pragma once

#include <string>
#include <string_view>

namespace engine {
class TReportRun;
}
struct TFormatSettings;

// BlobField_ftBlobAsMemo of the configuration record: binary blob fields count as text, not
// as pictures. (The configuration header and the bitmap header each define a colour type, so
// the picture sources reach the record through these two.)
bool BlobFieldsAsMemo();
// Copies the name of the last picture file into xpictool_LastFileName.
void StoreLastPictureFileName(const std::u16string& FileName);

// The name of a linked picture file made safe: it may come from data, so only its last path
// part is kept, every ".." is removed, and so is every character a file name may not hold
// (controls and < > : " / \ | ? *). May return an empty text.
std::u16string SafePictureFileName(std::u16string_view Name);

// The source and the parameter text of a picture tag's text ("picture(Logo:w=20)" or
// "picture(Logo):w=20"). Raises the run's template error for unbalanced parentheses.
void SplitPictureTag(const engine::TReportRun& Rep, std::u16string_view TagText,
                     std::u16string& Source, std::u16string& Params);
// Whether Item is a picture parameter; Problem tells what is wrong with its value when the
// picture worker cannot read it (empty when it can).
bool IsPictureItem(std::u16string_view Item, const TFormatSettings& FS, std::u16string& Problem);
