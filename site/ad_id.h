#pragma once
// The text form of an announcement's identifier, which the site may write as any JSON value. The
// text is the key under which a closed announcement is remembered, so it has to be stable.
#include <string>

#include "text/json.h"

// A string is itself; true and false are the words; a number is its shortest decimal form that
// reads back as the same double, plain for decimal exponents -4 to 5, else as in 1.5e+06;
// arrays and objects are their compact JSON text; null is empty. White space at either end is
// trimmed. `id` is the value's JSON text; empty text counts as null.
std::string idText(std::string_view id);

// A finite number as idText writes it.
std::string numberText(double value);
