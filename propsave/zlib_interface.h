// The compressed settings file: one zlib stream (RFC 1950, 15-bit window, default level)
// around the plain form's text in the ANSI code page, with nothing of our own around it.
#pragma once

#include <string>
#include <string_view>

// Deflates Bytes into one zlib stream.
std::string DeflateBytes(std::string_view Bytes);
// Inflates one zlib stream, 64 KiB of output at a time. Throws Exception when Bytes
// is not a complete zlib stream.
std::string InflateBytes(std::string_view Bytes);

// Text in the ANSI code page, deflated. With a FileName the bytes are also written there
// (atomically); a failed write throws Exception.
std::string CompressString(std::u16string_view Text, const std::u16string& FileName = {});
// Inflates the file FileName, or Compressed when FileName is empty, and decodes the result
// from the ANSI code page. Throws Exception on an unreadable file or a bad stream.
std::u16string DecompressString(std::string_view Compressed, const std::u16string& FileName = {});
