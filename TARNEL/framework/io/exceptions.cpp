/*
 * Sets the exceptions' texts and codes. SyntaxError derives straight from std::runtime_error, so a
 * handler for the framework's exception class does not catch it.
 */
#include "exceptions.h"

namespace qvo::io {

exception::exception(const std::string &text, int code) : std::runtime_error(text), code_(code) {}

SyntaxError::SyntaxError(const std::string &located, const std::string &place)
    : std::runtime_error(located), place_(place)
{}

not_sup::not_sup() : exception("Action not supported") {}

class_replacement_resolution_failed::class_replacement_resolution_failed(const std::string &tag)
    : exception("Can not find a class for a tagname " + tag)
{}

} // namespace qvo::io
