// Values as the data sources write them, independent of the locale: numbers with "." and no
// thousands separator, Booleans true/false/1/0, dates YYYY-MM-DD, times hh:mm[:ss], date-times
// with a space or "T" between. Internal to data/.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "data/dataset.h"

// Each answers false for text that is not entirely the value (surrounding blanks allowed).
bool ParseIntegerText(std::string_view S, int64_t& V);
bool ParseNumberText(std::string_view S, double& V);
bool ParseBooleanText(std::string_view S, bool& V);

// Which written forms a date-time parse accepts.
enum TDateTimeForms : int { dfDate = 1, dfTime = 2, dfDateTime = 4 };
// Fills V with the day number from 1899-12-30 (time of day as fraction).
bool ParseDateTimeText(std::string_view S, int Forms, double& V);
// The forms a field of Type accepts: date → date, time → time, date-time and timestamp →
// date or date-time.
int DateTimeFormsOf(TFieldType Type);

// Day numbers: a negative day keeps its time of day as a positive fraction (-1.25 is
// 1899-12-29 06:00), as the platform's date-time values do.
double EncodeDayNumber(int Year, int Month, int Day, int Hour, int Minute, double Second);
void DecodeDayNumber(double V, int& Year, int& Month, int& Day, int& Hour, int& Minute, int& Second,
                     int& Milli);

// ISO text of a date-time value for a field of Type (date only, time only or both).
std::string IsoDateTimeText(double V, TFieldType Type);
// Shortest text that reads back to V, with "." (used where a number must become text
// without a locale: a number stored into a string field).
std::string PlainNumberText(double V);

// Appends Utf8 to the record being built in DS as a value of the pending field (whose type is
// Type): text and blob fields take it as it is, the others parse it. An empty text is null
// for every type except strings and memos. Raises EDataSetError with a message naming the value
// (callers add where it was).
void AddValueFromText(TMemoryDataSet& DS, TFieldType Type, std::string_view Utf8);

// Quoted for messages: "abc" (shortened when long).
std::string QuoteForMessage(std::string_view S);

// The bytes of a blob file named by a data file: Name relative to BaseDir (the data file's
// folder; the working folder when empty). The file must lie in that folder or below it, or
// below one of the blob file roots, after symbolic links are resolved; an absolute name only
// below a root. Raises EDataSetError
// "cannot read file "Name"" with the cause when it cannot.
std::string ReadBlobFile(const std::u16string& BaseDir, std::string_view Name);
// The folder part of Path ("" for a bare name) and the file name without folder and extension.
std::u16string FolderOf(const std::u16string& Path);
std::u16string StemOf(const std::u16string& Path);
// An error's message without its final full stop, to be embedded in a longer message.
std::string MessageBody(const std::exception& E);
// "an integer field", "a date field": for messages.
std::string FieldPhrase(TFieldType Type);
