#pragma once
#include <string>
#include <vector>

#include "fb/FbClient.h"
#include "fb/FieldInfo.h"
#include "util/Value.h"

namespace fssreg::fb {

// One input or output message of a statement: its metadata, a buffer laid out
// by it, and typed reading and writing of Values with the code-page conversion.
// Owned by a query or procedure call; internal to the access layer.
class MessageBuffer {
 public:
  MessageBuffer() = default;
  ~MessageBuffer() { Clear(); }
  MessageBuffer(const MessageBuffer&) = delete;
  MessageBuffer& operator=(const MessageBuffer&) = delete;

  // Input messages take every text field as VARCHAR, so any text up to the
  // declared length goes in without padding; longer text widens the field and
  // the server reports the truncation in its own words.
  void SetInput(Firebird::IMessageMetadata* meta);
  void SetOutput(Firebird::IMessageMetadata* meta);
  void Clear();

  unsigned Count() const { return static_cast<unsigned>(fields_.size()); }
  const FieldInfo& Info(unsigned i) const { return fields_[i].info; }
  Firebird::IMessageMetadata* Metadata() const { return meta_; }
  unsigned char* Data() { return data_.empty() ? nullptr : data_.data(); }

  // Reads field i (blobs through the attachment and transaction).
  Value Read(unsigned i, Firebird::IAttachment* att, Firebird::ITransaction* tra);
  // Writes every field from `values` (one per field; null pointer = null).
  // Throws DbError when a value cannot take the field's type.
  void WriteAll(const std::vector<const Value*>& values, Firebird::IAttachment* att,
                Firebird::ITransaction* tra);

 private:
  struct Field {
    FieldInfo info;
    unsigned sqlType = 0;
    int subType = 0;
    unsigned length = 0;  // bytes
    unsigned charSet = 0;
    unsigned offset = 0;
    unsigned nullOffset = 0;
  };
  void Layout(Firebird::IMessageMetadata* meta);
  void Widen(const std::vector<unsigned>& lengths);
  void WriteField(unsigned i, const Value& v, const std::string* text, Firebird::IAttachment* att,
                  Firebird::ITransaction* tra);
  void TextOf(const Field& f, const Value& v, std::string& out) const;

  Firebird::IMessageMetadata* meta_ = nullptr;
  std::vector<Field> fields_;
  std::vector<unsigned char> data_;
  std::vector<std::string> texts_;  // converted input texts, reused between executions
  Status status_;
};

}  // namespace fssreg::fb
