// TxStringsHolder: a non-visual component holding one string list, e.g. the list the tag
// check fills with suspicious tags.
#pragma once

#include <QObject>
#include <string>
#include <vector>

#include "kit/OlvexCompGlobalCfg.h"

using TStringList = std::vector<std::u16string>;

class TxStringsHolder : public QObject {
  Q_OBJECT
 public:
  explicit TxStringsHolder(QObject* Owner = nullptr) : QObject(Owner) {
    DoOlvexCompGeneralEventSimple(static_cast<QObject*>(this), geCreated);
  }
  // The owned list; hand it to operations that fill it.
  TStringList& Strings() { return FStrings; }
  const TStringList& Strings() const { return FStrings; }
  // Copies the lines.
  void SetStrings(const TStringList& Lines) { FStrings = Lines; }

 private:
  TStringList FStrings;
};
