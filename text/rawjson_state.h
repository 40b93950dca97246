#pragma once
// The states of FirstValueReader::scan, which rawjson.cpp reads with and rawjson_parts.cpp proves
// its parts by. Each is also where the scan stops when the text ends there, and where it goes on
// from when more comes. White space between two tokens is skipped wherever the grammar allows it.
//
//   Lead --> Value --+-- "  --> InString -------------------------------+
//             ^ ^    +-- [  --> ArrayFirst --- ] -----------------------+
//             | |    |             `-- else --> Value                   |
//             | |    +-- {  --> ObjectFirst -- } -----------------------+
//             | |    |             `-- else --> Name                    |
//             | |    +-- t f n, the rest of true, false or null --------+
//             | |    `-- - 0-9 --> the number states, below ------------+
//             | |                                                       v
//             | +<-------------------- , in an array ------------- AfterValue <--+
//             |                                                     |  |  |       |
//             |    Name <------------- , in an object --------------+  |  +- ] } -+
//             |      `-- " --> InName -- " --> Colon                   |
//             +<------------------------ : ------'                     v
//                                                   nothing left open: Done
//
//   Numbers: Minus goes on to Zero on "0" and to Integer on 1-9; Zero and Integer to Dot on ".";
//   Dot to Fraction on a digit; Zero, Integer and Fraction to Exponent on "e" or "E"; Exponent to
//   ExponentSign on "+" or "-", and either of them to ExponentDigits on a digit. A number ends at
//   the first byte that does not go on with it: AfterValue.
//   A byte that fits no arrow, or the end of a text after which nothing comes, is Failed; but a
//   whole number at the top level may end with the text, and is Done then.
#include "text/rawjson.h"

namespace rawjson {

enum class FirstValueReader::State : unsigned char {
  Lead,   // white space before the value
  Value,  // a value expected
  ArrayFirst,
  ObjectFirst,
  Name,  // a member's name expected (after a comma)
  InName,
  Colon,
  InString,
  // Numbers: after the minus, a leading zero, integer digits, the dot, fraction digits, the e,
  // the exponent's sign, its digits.
  Minus,
  Zero,
  Integer,
  Dot,
  Fraction,
  Exponent,
  ExponentSign,
  ExponentDigits,
  AfterValue,
  Done,
  Failed,
};

}  // namespace rawjson
