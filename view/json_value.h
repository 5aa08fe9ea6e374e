// JSON values built as values and written in one of two layouts: the readable one of
// --json (a record's fields one per line, its lists one item per line) or one line
// (--batch).
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

struct json_field;

struct json_value {
  enum class type { text, array, object };
  type kind = type::text;
  /// For text: the value's JSON text (a number, a literal, a string with its quotes).
  std::string text = "null";
  std::vector<json_value> items;                             // array
  std::vector<json_field> fields;  // object, in order
  /// In the readable layout, whether the items or fields go on lines of their own,
  /// and how many items share a line.
  bool lines = false;
  std::size_t per_line = 1;

  static json_value raw(std::string t);
  static json_value number(double d);
  static json_value number(long long n);
  static json_value string(const std::string& s);
  static json_value boolean(bool b);
  static json_value array(bool lines = false, std::size_t per_line = 1);
  static json_value object(bool lines = false);

  /// Appends a field (object) or an item (array); returns *this.
  json_value& add(std::string key, json_value v);
  json_value& push(json_value v);
};

/// One field of an object.
struct json_field {
  std::string first;
  json_value second;
};

/// v in the readable layout, ended by a line end.
std::string write_readable(const json_value& v);

/// v on one line, without a line end: ", " between items, ": " after keys.
std::string write_one_line(const json_value& v);

/// s as a JSON string literal, quotes included: UTF-8 where it is valid, any other
/// byte named as the text report names it, \xHH ("\\xff" in the literal for 0xff),
/// never as a character a decoded text could hold; every JSON reader takes it.
std::string json_string(const std::string& s);
