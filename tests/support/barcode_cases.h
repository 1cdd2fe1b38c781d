// Every barcode type the engine names, with its text, what zbarimg reads back and the same
// barcode asked of zint directly: the painter's tests and the barcode tag's tests share it.
#pragma once

#include <zint.h>

#include "platform/barcode.h"

struct TBarcodeCase {
  TBarcodeType Type;
  const char16_t* Text;
  // What zbarimg reads back (check characters included, as it reports them); nullptr when
  // zbar cannot read the symbology.
  const char* Decoded;
  // The same barcode asked of zint directly.
  int Symbology;
  const char* ZintData;
  int InputMode;
  int Option2;
};

// Check characters worked out by hand: I25 "1234567" mod 10 -> 0; Code 39 "CODE39" mod 43
// -> 75 % 43 = 32 "W"; "A+B+C" -> 115 % 43 = 29 "T"; Codabar "A123456B" mod 16 -> "-";
// UPC-A 01234567890 -> 5; UPC-E 0123456 -> 5.
inline const TBarcodeCase kBarcodeCases[] = {
    {bcCode_2_5_interleaved, u"1234567", "12345670", BARCODE_C25INTER, "1234567", 0, 1},
    {bcCode_2_5_industrial, u"123456", nullptr, BARCODE_C25IND, "123456", 0, 1},
    {bcCode_2_5_matrix, u"123456", nullptr, BARCODE_C25STANDARD, "123456", 0, 1},
    {bcCode39, u"CODE39", "CODE39W", BARCODE_CODE39, "CODE39", 0, 1},
    {bcCode39Extended, u"Abc", "A+B+CT", BARCODE_EXCODE39, "Abc", 0, 1},
    {bcCode128A, u"ABC12", "ABC12", BARCODE_CODE128, "ABC12", 0, 0},
    {bcCode128B, u"Hello", "Hello", BARCODE_CODE128B, "Hello", 0, 0},
    {bcCode128C, u"123456", "123456", BARCODE_CODE128, "123456", 0, 0},
    {bcCode93, u"CODE93", "CODE93", BARCODE_CODE93, "CODE93", 0, 0},
    {bcCode93Extended, u"Code93", "Code93", BARCODE_CODE93, "Code93", 0, 0},
    {bcCodeMSI, u"1234", nullptr, BARCODE_MSI_PLESSEY, "1234", 0, 1},
    {bcCodePostNet, u"12345", nullptr, BARCODE_POSTNET, "12345", 0, 0},
    {bcCodeCodabar, u"123456", "A123456-B", BARCODE_CODABAR, "A123456B", 0, 1},
    {bcCodeEAN8, u"1234567", "12345670", BARCODE_EANX, "1234567", 0, 0},
    {bcCodeEAN13, u"590123412345", "5901234123457", BARCODE_EANX, "590123412345", 0, 0},
    {bcCodeUPC_A, u"01234567890", "012345678905", BARCODE_UPCA, "01234567890", 0, 0},
    {bcCodeUPC_E0, u"123456", "01234565", BARCODE_UPCE, "0123456", 0, 0},
    {bcCodeUPC_E1, u"1234567", nullptr, BARCODE_UPCE, "1234567", 0, 0},
    {bcCodeUPC_Supp2, u"12", "12", BARCODE_EANX, "12", 0, 0},
    {bcCodeUPC_Supp5, u"12345", "12345", BARCODE_EANX, "12345", 0, 0},
    {bcCodeEAN128A, u"(01)09501101530003", "0109501101530003", BARCODE_GS1_128,
     "(01)09501101530003", GS1_MODE | GS1PARENS_MODE, 0},
    {bcCodeEAN128B, u"10ABC", "10ABC", BARCODE_GS1_128, "[10]ABC", GS1_MODE | GS1NOCHECK_MODE, 0},
    {bcCodeEAN128C, u"123456", "123456", BARCODE_GS1_128, "[12]3456", GS1_MODE | GS1NOCHECK_MODE,
     0},
};
