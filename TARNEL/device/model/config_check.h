#pragma once

#include "exceptions.h"

#include <string>

namespace zor::device {

class Config;

// A configuration file whose content the roles cannot use.  The text (UTF-8)
// names the element and the value.
class config_error : public qvo::io::exception
{
public:
    explicit config_error(const std::string &text) : qvo::io::exception(text) {}
};

// Refuses values that would make the roles crash or write module memory
// outside a terminal's tables: a terminal address outside 0..31, two
// terminals with one address, a message format outside 0..10.  Throws
// config_error for the first one found.  Null entries are passed over.
void check_config(const Config &config);

} // namespace zor::device
