// Which fields hold pictures, and the configuration values the picture tags read.
#include "data/dataset.h"
#include "kitcfg/OlvexCompGlobalCfg.h"
#include "report/engine_internal.h"
#include "report/picture_tags.h"
#include "report/report_run.h"

using namespace engine;

bool BlobFieldsAsMemo() {
  return OlvexCompConfig.xDBToolCfg.BlobField_ftBlobAsMemo;
}

void StoreLastPictureFileName(const std::u16string& FileName) {
  OlvexCompConfig.xDBToolCfg.xpictool_LastFileName = FileName;
}

namespace {

bool IsMemoType(TFieldType T) {
  return T == ftMemo || T == ftFmtMemo || T == ftWideMemo;
}

// A blob holds text when the field or its blob type is a memo, or when it is a plain binary
// blob and the configuration counts those as text.
bool BlobHoldsText(const TField& Field) {
  if (IsMemoType(Field.DataType()) || IsMemoType(Field.BlobType())) return true;
  return Field.BlobType() == ftBlob && BlobFieldsAsMemo();
}

}  // namespace

bool TReportRun::IsPictureField(const TField& Field) {
  const TFieldType T = Field.DataType();
  if (IsMemoType(T)) return false;
  if (T == ftGraphic) return true;
  if (T == ftBlob && !BlobHoldsText(Field) &&
      (Field.BlobType() == ftGraphic || Field.BlobType() == ftTypedBinary || Field.GraphicHeader()))
    return true;
  // The application marks a field as a picture with a line "Name=image".
  for (const std::u16string& Line : Owner.FVariables)
    if (EqualsNoCase(LineName(Line), Field.FieldName()) && EqualsNoCase(LineValue(Line), u"image"))
      return true;
  return false;
}
