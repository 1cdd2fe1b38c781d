#include "cli/cli_text.h"

#include "platform/utf.h"

std::string MessageLines(const std::u16string& Message) {
  std::u16string Out;
  for (size_t I = 0; I < Message.size(); ++I) {
    if (Message[I] == u'\r') {
      if (I + 1 < Message.size() && Message[I + 1] == u'\n') ++I;
      Out += u'\n';
    } else {
      Out += Message[I];
    }
  }
  return ToUtf8(Out);
}
