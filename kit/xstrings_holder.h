// TxStringsHolder: a non-visual component holding one string list, e.g. the list the tag
// check fills with suspicious tags.
#pragma once

#include <QObject>
#include <string>
#include <vector>

using TStringList = std::vector<std::u16string>;

class TxStringsHolder : public QObject {
  Q_OBJECT
 public:
  // Fires the general event 1101 like every library component.
  explicit TxStringsHolder(QObject* Owner = nullptr);
  // The owned list; hand it to operations that fill it.
  TStringList& Strings() { return FStrings; }
  const TStringList& Strings() const { return FStrings; }
  // Copies the lines.
  void SetStrings(const TStringList& Lines) { FStrings = Lines; }

 private:
  TStringList FStrings;
};
