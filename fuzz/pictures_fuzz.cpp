// Field bytes as pictures and texts as barcodes: damaged, truncated or hostile input must end
// as a picture, "unreadable" or an Exception with a message; never a crash or a hang.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/barcode.h"
#include "platform/exception.h"
#include "platform/picture.h"

namespace {

void FuzzPicture(const std::string& Bytes, uint8_t Knob) {
  TPicture Picture;
  if (LoadPictureFromField(Bytes, Picture) == pkUnreadable) return;
  try {
    ResizePicture(Picture, 1 + Knob % 64, 1 + Knob / 4, (Knob & 1) != 0);
    RotatePicture(Picture, Knob * 1.5);
  } catch (const Exception&) {
  }
  std::string Out;
  SavePictureToStream(Picture, Out, TPictureKind(pkBMP + Knob % 3));
}

void FuzzBarcode(const std::string& Bytes, uint8_t Knob) {
  TBarcodePainter P;
  P.Type = TBarcodeType(Knob % (bcTypeUndefined + 1));
  P.Text.assign(Bytes.begin(), Bytes.end());
  P.CheckDigit = (Knob & 0x20) != 0;
  P.ShowText = (Knob & 0x40) != 0;
  P.AutoFontSize = (Knob & 0x80) != 0;
  P.Font.Size = Knob % 40;
  P.Height = 60;
  TBitmap Canvas(200, 70);
  try {
    P.FitToWidth(190);
    P.Draw(Canvas);
  } catch (const Exception&) {
  }
}

}  // namespace

// fontconfig keeps a little of its one-time set-up beyond the process's last pointer to it.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size < 1) return 0;
  const uint8_t Knob = Data[0];
  const std::string Bytes(reinterpret_cast<const char*>(Data + 1), Size - 1);
  FuzzPicture(Bytes, Knob);
  if (Size < 200) FuzzBarcode(Bytes, Knob);
  return 0;
}
