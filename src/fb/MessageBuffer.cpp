/*
 * Lays out a Firebird message buffer from statement metadata and converts between it and Value
 * objects. SetOutput and SetInput both reset the buffer and call Layout, which caches each field's
 * type, offsets and display info in fields_ and sizes data_ to the message length; input metadata
 * is first rebuilt so CHAR parameters become VARCHAR. Read decodes one field of a fetched row,
 * opening blobs through the given attachment and transaction. WriteAll converts text values first,
 * widens VARCHAR fields through Widen and a fresh Layout when a value is too long, and only then
 * fills null flags and values via WriteField.
 */
#include "fb/MessageBuffer.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "fb/DbError.h"
#include "util/CodePage.h"

namespace fssreg::fb {
namespace {

// Character-set id of binary octets fields: their bytes skip code-page conversion in both
// directions.
constexpr unsigned kCharsetOctets = 1;
// Longest byte length Widen accepts for one VARCHAR field; a longer value raises the same
// truncation text the server uses.
constexpr unsigned kMaxVarcharBytes = 32765;
// Chunk size for blob reads and writes; a 70000-byte value goes out as segments of 32768, 32768
// and 4464 bytes.
constexpr unsigned kBlobSegment = 32768;

// Maps the wire type to the FieldType callers see: integer types with a negative scale are
// decimals, blob sub-type 1 is text, and unknown types fall back to Text. scale arrives in the
// metadata's sign, so -2 gives Decimal while 0 gives Integer.
FieldType TypeOf(unsigned sqlType, int scale, int subType) {
  switch (sqlType) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
      return scale < 0 ? FieldType::Decimal : FieldType::Integer;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
      return FieldType::Double;
    case SQL_TYPE_DATE:
      return FieldType::Date;
    case SQL_TIMESTAMP:
      return FieldType::Timestamp;
    case SQL_TYPE_TIME:
      return FieldType::Time;
    case SQL_BLOB:
      return subType == 1 ? FieldType::Text : FieldType::Blob;
    case SQL_BOOLEAN:
      return FieldType::Boolean;
    case SQL_NULL:
      return FieldType::Null;
    default:
      return FieldType::Text;
  }
}

// Raised when an integer does not fit its field, worded like the server's own overflow error.
[[noreturn]] void Overflow() {
  throw DbError(
      "arithmetic exception, numeric overflow, or string truncation\n-numeric value is out of range");
}

// Narrows a 64-bit unit count to T or raises Overflow; for int16_t, 40000 fails while -32768
// passes.
template <class T>
T Checked(int64_t v) {
  if (v < std::numeric_limits<T>::min() || v > std::numeric_limits<T>::max()) Overflow();
  return static_cast<T>(v);
}

// ISC_TIME counts ten-thousandths of a second since midnight; 452960000 gives 45296 seconds and
// the text 12:34:56, with the fraction dropped.
std::string TimeText(ISC_TIME t) {
  const unsigned seconds = t / 10000;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02u:%02u:%02u", seconds / 3600, seconds / 60 % 60, seconds % 60);
  return buf;
}

}  // namespace

// Drops the metadata reference and the layout; texts_ is kept so its strings' capacity is reused.
void MessageBuffer::Clear() {
  ReleaseRef(meta_);
  fields_.clear();
  data_.clear();
}

// The caller keeps and releases its own reference to meta, so one is added here for meta_, which
// Clear gives back.
void MessageBuffer::SetOutput(Firebird::IMessageMetadata* meta) {
  Clear();
  meta->addRef();
  Layout(meta);
}

// Rebuilds the metadata with every CHAR field turned into VARCHAR, so each value carries its own
// length and needs no blank padding; the builder is released on both success and failure.
void MessageBuffer::SetInput(Firebird::IMessageMetadata* meta) {
  Clear();
  Firebird::IMetadataBuilder* builder = meta->getBuilder(&status_);
  try {
    const unsigned n = meta->getCount(&status_);
    for (unsigned i = 0; i < n; ++i) {
      const unsigned t = meta->getType(&status_, i);
      if (t == SQL_TEXT) builder->setType(&status_, i, SQL_VARYING);
    }
    // The rebuilt metadata becomes meta_ without addRef, since getMetadata hands back a reference
    // of its own that Clear later gives back.
    Firebird::IMessageMetadata* m = builder->getMetadata(&status_);
    builder->release();
    Layout(m);
  } catch (...) {
    builder->release();
    throw;
  }
}

// Caches per-field types, sizes and offsets so Read and WriteField never query metadata again,
// then zero-fills data_. Scale is stored positive and kept only for decimals: metadata scale -2
// becomes 2, while a plain INTEGER gets 0.
void MessageBuffer::Layout(Firebird::IMessageMetadata* meta) {
  meta_ = meta;
  const unsigned n = meta->getCount(&status_);
  fields_.resize(n);
  texts_.resize(n);
  for (unsigned i = 0; i < n; ++i) {
    Field& f = fields_[i];
    f.sqlType = meta->getType(&status_, i);
    f.subType = meta->getSubType(&status_, i);
    f.length = meta->getLength(&status_, i);
    f.charSet = meta->getCharSet(&status_, i);
    f.offset = meta->getOffset(&status_, i);
    f.nullOffset = meta->getNullOffset(&status_, i);
    // Names prefer the alias over the underlying field name and are converted from CP1251 to
    // UTF-8.
    f.info.name = Cp1251ToUtf8(meta->getAlias(&status_, i));
    if (f.info.name.empty()) f.info.name = Cp1251ToUtf8(meta->getField(&status_, i));
    f.info.scale = -meta->getScale(&status_, i);
    f.info.type = TypeOf(f.sqlType, -f.info.scale, f.subType);
    if (f.info.type != FieldType::Decimal) f.info.scale = 0;
    f.info.length = static_cast<int>(f.length);
  }
  // Zero-filling also clears every null indicator, so a new layout discards anything written
  // before it.
  data_.assign(meta->getMessageLength(&status_), 0);
}

// Returns a null Value when the field's null indicator is nonzero, otherwise decodes the raw bytes
// by wire type. Decimals come back as Decimal with the cached scale, timestamps keep only their
// date, and CHAR, VARCHAR and blobs go through the charset-aware text lambda.
Value MessageBuffer::Read(unsigned i, Firebird::IAttachment* att, Firebird::ITransaction* tra) {
  const Field& f = fields_[i];
  const unsigned char* p = data_.data() + f.offset;
  if (*reinterpret_cast<const short*>(data_.data() + f.nullOffset)) return Value();
  auto text = [&](const char* bytes, size_t size) {
    return f.charSet == kCharsetOctets ? Value(std::string(bytes, size)) : Value(Cp1251ToUtf8({bytes, size}));
  };
  auto number = [&](int64_t units) {
    return f.info.type == FieldType::Decimal ? Value(Decimal(units, f.info.scale)) : Value(units);
  };
  switch (f.sqlType) {
    case SQL_SHORT:
      return number(*reinterpret_cast<const int16_t*>(p));
    case SQL_LONG:
      return number(*reinterpret_cast<const int32_t*>(p));
    case SQL_INT64:
      return number(*reinterpret_cast<const int64_t*>(p));
    case SQL_FLOAT:
      return Value(static_cast<double>(*reinterpret_cast<const float*>(p)));
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
      return Value(*reinterpret_cast<const double*>(p));
    case SQL_TYPE_DATE:
      return Value(Date::FromDays(*reinterpret_cast<const ISC_DATE*>(p) - kIscDateOfDayZero));
    case SQL_TIMESTAMP:
      return Value(
          Date::FromDays(reinterpret_cast<const ISC_TIMESTAMP*>(p)->timestamp_date - kIscDateOfDayZero));
    case SQL_TYPE_TIME:
      return Value(TimeText(*reinterpret_cast<const ISC_TIME*>(p)));
    case SQL_BOOLEAN:
      return Value(*p != 0);
    case SQL_TEXT:
      return text(reinterpret_cast<const char*>(p), f.length);
    case SQL_VARYING:
      // VARCHAR data is a two-byte length followed by that many bytes.
      return text(reinterpret_cast<const char*>(p) + 2, *reinterpret_cast<const uint16_t*>(p));
    case SQL_BLOB: {
      std::string bytes;
      ISC_QUAD id = *reinterpret_cast<const ISC_QUAD*>(p);
      Firebird::IBlob* blob = att->openBlob(&status_, tra, &id, 0, nullptr);
      try {
        char buf[kBlobSegment];
        unsigned got = 0;
        for (;;) {
          // Any result other than no-data appends the bytes received, so partial segments of a
          // long blob are joined in order.
          const int rc = blob->getSegment(&status_, sizeof buf, buf, &got);
          if (rc == Firebird::IStatus::RESULT_NO_DATA) break;
          bytes.append(buf, got);
        }
        blob->close(&status_);
      } catch (...) {
        blob->release();
        throw;
      }
      // Blob bytes, text or not, take the same charset check as other text: octets keep raw bytes,
      // anything else is converted from CP1251.
      return text(bytes.data(), bytes.size());
    }
    default:
      return Value();
  }
}

// Produces the bytes to send for a text field into out, reusing its capacity across executions.
// Non-string values are first rendered with AsText; octets fields keep the UTF-8 bytes unchanged.
void MessageBuffer::TextOf(const Field& f, const Value& v, std::string& out) const {
  const std::string* s = std::get_if<std::string>(&v.Raw());
  if (!s) {
    out = f.charSet == kCharsetOctets ? v.AsText() : Utf8ToCp1251(v.AsText());
    return;
  }
  // Plain ASCII text is the same in both code pages: copied into the reused buffer.
  if (f.charSet == kCharsetOctets ||
      std::all_of(s->begin(), s->end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    out.assign(*s);
  else
    out = Utf8ToCp1251(*s);
}

// values holds one entry per field in order; a null pointer, a null Value or an SQL_NULL field
// sets the indicator to -1 and writes nothing. std::invalid_argument from a conversion becomes a
// DbError.
void MessageBuffer::WriteAll(const std::vector<const Value*>& values, Firebird::IAttachment* att,
                             Firebird::ITransaction* tra) {
  // Text first: a value longer than its field widens the field before anything is written.
  std::vector<unsigned> wider;
  for (unsigned i = 0; i < fields_.size(); ++i) {
    const Field& f = fields_[i];
    const bool isText = f.sqlType == SQL_VARYING || (f.sqlType == SQL_BLOB && f.subType == 1);
    if (!isText || !values[i] || values[i]->IsNull()) continue;
    TextOf(f, *values[i], texts_[i]);
    if (f.sqlType == SQL_VARYING && texts_[i].size() > f.length) {
      // wider is filled lazily, zeros meaning unchanged, so Widen runs only when some text is too
      // long.
      if (wider.empty()) wider.assign(fields_.size(), 0);
      wider[i] = static_cast<unsigned>(texts_[i].size());
    }
  }
  // Widen replaces the layout and zero-fills data_, which is why no field is written before this
  // point; texts_ survives because the field count is unchanged.
  if (!wider.empty()) Widen(wider);
  for (unsigned i = 0; i < fields_.size(); ++i) {
    const Value* v = values[i];
    const bool isNull = !v || v->IsNull() || fields_[i].sqlType == SQL_NULL;
    *reinterpret_cast<short*>(data_.data() + fields_[i].nullOffset) = isNull ? -1 : 0;
    if (isNull) continue;
    try {
      WriteField(i, *v, &texts_[i], att, tra);
    } catch (const std::invalid_argument& e) {
      throw DbError(std::string("conversion error: ") + e.what());
    }
  }
}

// lengths gives a new byte length per field, 0 to keep it. The builder starts from the current
// metadata, so other fields keep their types, and builder is nulled after release so the handler
// does not release it twice.
void MessageBuffer::Widen(const std::vector<unsigned>& lengths) {
  Firebird::IMetadataBuilder* builder = meta_->getBuilder(&status_);
  try {
    for (unsigned i = 0; i < lengths.size(); ++i) {
      if (!lengths[i]) continue;
      if (lengths[i] > kMaxVarcharBytes)
        throw DbError(
            "arithmetic exception, numeric overflow, or string truncation\n-string right truncation");
      builder->setLength(&status_, i, lengths[i]);
    }
    Firebird::IMessageMetadata* m = builder->getMetadata(&status_);
    builder->release();
    builder = nullptr;
    ReleaseRef(meta_);
    Layout(m);
  } catch (...) {
    if (builder) builder->release();
    throw;
  }
}

// Writes one non-null value at its offset; text is the string WriteAll converted, used for VARCHAR
// and text blobs.
void MessageBuffer::WriteField(unsigned i, const Value& v, const std::string* text,
                               Firebird::IAttachment* att, Firebird::ITransaction* tra) {
  const Field& f = fields_[i];
  unsigned char* p = data_.data() + f.offset;
  // Scaled fields store the Decimal's integer units at the field's scale, the inverse of
  // Decimal(units, scale) in Read; others store the plain integer.
  auto units = [&]() { return f.info.scale > 0 ? v.AsDecimal(f.info.scale).Units() : v.AsInt(); };
  auto isoDate = [&]() {
    const Date d = v.AsDate();
    // A null date is rejected instead of being written as the day-zero value.
    if (d.IsNull()) throw std::invalid_argument("empty text is not a date");
    return static_cast<ISC_DATE>(d.Days() + kIscDateOfDayZero);
  };
  switch (f.sqlType) {
    case SQL_SHORT:
      *reinterpret_cast<int16_t*>(p) = Checked<int16_t>(units());
      break;
    case SQL_LONG:
      *reinterpret_cast<int32_t*>(p) = Checked<int32_t>(units());
      break;
    case SQL_INT64:
      *reinterpret_cast<int64_t*>(p) = units();
      break;
    case SQL_FLOAT:
      *reinterpret_cast<float*>(p) = static_cast<float>(v.AsDouble());
      break;
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
      *reinterpret_cast<double*>(p) = v.AsDouble();
      break;
    case SQL_TYPE_DATE:
      *reinterpret_cast<ISC_DATE*>(p) = isoDate();
      break;
    case SQL_TIMESTAMP:
      reinterpret_cast<ISC_TIMESTAMP*>(p)->timestamp_date = isoDate();
      // Only the date is stored; the time of day is always midnight, matching Read, which drops
      // it.
      reinterpret_cast<ISC_TIMESTAMP*>(p)->timestamp_time = 0;
      break;
    case SQL_BOOLEAN:
      *p = v.AsBool() ? 1 : 0;
      break;
    case SQL_VARYING:
      *reinterpret_cast<uint16_t*>(p) = static_cast<uint16_t>(text->size());
      std::memcpy(p + 2, text->data(), text->size());
      break;
    case SQL_BLOB: {
      // Text blobs use the already converted text; other blobs take the value's text without
      // conversion.
      const std::string bytes = f.subType == 1 ? *text : v.AsText();
      ISC_QUAD id;
      Firebird::IBlob* blob = att->createBlob(&status_, tra, &id, 0, nullptr);
      try {
        for (size_t at = 0; at < bytes.size(); at += kBlobSegment)
          blob->putSegment(&status_, static_cast<unsigned>(std::min<size_t>(kBlobSegment, bytes.size() - at)),
                           bytes.data() + at);
        blob->close(&status_);
      } catch (...) {
        blob->release();
        throw;
      }
      *reinterpret_cast<ISC_QUAD*>(p) = id;
      break;
    }
    default:
      throw DbError("A parameter of this type cannot be set: " + f.info.name);
  }
}

}  // namespace fssreg::fb
