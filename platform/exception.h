// The general exception class of the whole program: a user-readable message (first line names
// what failed, further lines the likely cause), kept as UTF-16 like every other text. The
// engine's template errors (TReportException) and the silent abort derive from it.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/utf.h"

class Exception : public std::runtime_error {
 public:
  explicit Exception(std::u16string Message)
      : std::runtime_error(ToUtf8(Message)), FMessage(std::move(Message)) {}
  const std::u16string& Message() const { return FMessage; }

 private:
  std::u16string FMessage;
};

// A declined retry: ends the operation without a message.
class EAbort : public Exception {
 public:
  EAbort() : Exception(u"Operation aborted") {}
};

// Fills every "%s" of Format with Arg, in one pass, so that a "%" inside Arg stays literal.
inline std::u16string FormatMessageS(std::u16string_view Format, std::u16string_view Arg) {
  std::u16string Out;
  Out.reserve(Format.size() + Arg.size());
  for (size_t I = 0; I < Format.size(); ++I) {
    if (Format[I] == u'%' && I + 1 < Format.size() && Format[I + 1] == u's') {
      Out += Arg;
      ++I;
    } else {
      Out += Format[I];
    }
  }
  return Out;
}
